// SPDX-License-Identifier: MIT
#include "serial/TelnetCodec.h"

namespace {
// A subnegotiation longer than this is no com-port answer: the rest is dropped.
constexpr int kMaxSub = 64;
} // namespace

void TelnetCodec::escape(const char *data, int count, QByteArray &out)
{
    const char *end = data + count;
    while (data < end) {
        const char *iac = static_cast<const char *>(memchr(data, kIac, size_t(end - data)));
        // The run goes out up to and including the IAC, and a second IAC follows it: 41 FF 42
        // becomes 41 FF FF 42.
        const char *stop = iac ? iac + 1 : end;
        out.append(data, stop - data);
        if (iac)
            out.append(char(kIac));
        data = stop;
    }
}

QByteArray TelnetCodec::command(Command command, const QByteArray &value)
{
    QByteArray out;
    // Worst case: six framing bytes and a value made up only of IACs, each doubled.
    out.reserve(6 + 2 * value.size());
    out.append(char(kIac)).append(char(kSb)).append(char(kComPort)).append(char(command));
    escape(value.constData(), int(value.size()), out);
    out.append(char(kIac)).append(char(kSe));
    return out;
}

QByteArray TelnetCodec::baudRate(quint32 rate)
{
    QByteArray value(4, Qt::Uninitialized);
    // Most significant byte first: 115200 is 0x0001C200 and goes out as 00 01 C2 00.
    for (int i = 0; i < 4; ++i)
        value[i] = char((rate >> (24 - 8 * i)) & 0xFF);
    return command(kSetBaudRate, value);
}

quint32 TelnetCodec::baudRateOf(const QByteArray &value)
{
    if (value.size() != 4)
        return 0;
    quint32 rate = 0;
    // Without the quint8 a signed char such as 0xC2 would be sign-extended and overwrite the
    // higher bytes already shifted in.
    for (char c : value)
        rate = (rate << 8) | quint8(c);
    return rate;
}

int TelnetCodec::slotOf(unsigned char option, bool local)
{
    switch (option) {
    case kBinary:
        return 0;
    case kSuppressGoAhead:
        return 1;
    case kComPort:
        // remote_ has only two entries, so slot 2 must not be returned for the server's side.
        return local ? kComPortSlot : -1; // the server does not offer the option, it takes it
    default:
        return -1;
    }
}

QByteArray TelnetCodec::greeting()
{
    QByteArray hello;
    for (unsigned char option : {kBinary, kSuppressGoAhead, kComPort}) {
        hello.append(char(kIac)).append(char(kWill)).append(char(option));
        // Marked as asked, so that negotiate() takes the server's DO as the reply to this offer
        // and does not answer it again.
        local_[slotOf(option, true)] = Asked;
    }
    for (unsigned char option : {kBinary, kSuppressGoAhead}) {
        hello.append(char(kIac)).append(char(kDo)).append(char(option));
        remote_[slotOf(option, false)] = Asked;
    }
    return hello;
}

void TelnetCodec::negotiate(unsigned char verb, unsigned char option)
{
    const bool local = verb == kDo || verb == kDont; // about what we do
    const bool yes = verb == kDo || verb == kWill;
    const int slot = slotOf(option, local);
    auto answer = [this, option](unsigned char v) { out_.append(char(kIac)).append(char(v)).append(char(option)); };
    if (slot < 0) {
        // Not an option of ours: refused; a refusal needs no answer.
        if (yes)
            answer(local ? kWont : kDont);
        return;
    }
    Agreement &state = local ? local_[slot] : remote_[slot];
    if (yes) {
        // Only an unasked request gets an answer. In Asked this is the reply to our own request,
        // in On a repetition; answering those could keep both ends confirming each other for ever.
        if (state == Off)
            answer(local ? kWill : kDo); // asked for what we want anyway
        state = On;
        return;
    }
    // In Asked the refusal is itself the reply to our request, so the state falls back to Off
    // silently.
    if (state == On)
        answer(local ? kWont : kDont); // a refusal is acknowledged once
    state = Off;
    if (local && slot == kComPortSlot)
        comPortRefused_ = true;
}

void TelnetCodec::subnegotiationEnds()
{
    // An answer needs the option byte and the command byte; the value may be empty. Command 101 is
    // stored as 1, kSetBaudRate; anything else is dropped silently.
    if (sub_.size() >= 2 && quint8(sub_[0]) == kComPort && quint8(sub_[1]) > kServerOffset)
        answers_.append(Answer{quint8(sub_[1]) - kServerOffset, sub_.mid(2)});
    sub_.clear();
}

void TelnetCodec::decode(const char *in, int count, char *data, int &dataCount)
{
    // Output starts at the beginning of data on each call, whatever dataCount held before.
    dataCount = 0;
    const char *end = in + count;
    while (in < end) {
        if (state_ == Data) {
            // Plain data up to the next IAC, copied at once.
            const char *iac = static_cast<const char *>(memchr(in, kIac, size_t(end - in)));
            const char *stop = iac ? iac : end;
            // data may be the same buffer as in: output never overtakes input, since each byte
            // written has used up at least one read. Until something is removed, the bytes already
            // lie in place.
            if (data + dataCount != in)
                memmove(data + dataCount, in, size_t(stop - in));
            dataCount += int(stop - in);
            in = stop;
            if (iac) {
                state_ = Iac;
                ++in;
            }
            continue;
        }
        const unsigned char c = quint8(*in++);
        switch (state_) {
        case Iac:
            if (c == kIac) {
                data[dataCount++] = char(kIac);
                state_ = Data;
            } else if (c >= kWill && c <= kDont) {
                // Kept in a member because the option byte may arrive only with the next call.
                verb_ = c;
                state_ = Verb;
            } else if (c == kSb) {
                sub_.clear();
                state_ = Sub;
            } else {
                state_ = Data; // NOP, GA and the other commands carry nothing for us
            }
            break;
        case Verb:
            negotiate(verb_, c);
            state_ = Data;
            break;
        case Sub:
            // Beyond kMaxSub bytes are still consumed, so that the closing IAC SE is found and the
            // rest does not end up in the data.
            if (c == kIac)
                state_ = SubIac;
            else if (sub_.size() < kMaxSub)
                sub_.append(char(c));
            break;
        case SubIac:
            if (c == kSe) {
                subnegotiationEnds();
                state_ = Data;
            } else {
                // An IAC followed by neither SE nor IAC is dropped together with that byte, and
                // the subnegotiation goes on.
                if (c == kIac && sub_.size() < kMaxSub)
                    sub_.append(char(kIac));
                state_ = Sub;
            }
            break;
        case Data:
            break;
        }
    }
}
