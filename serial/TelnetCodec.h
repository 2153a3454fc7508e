// SPDX-License-Identifier: MIT
#pragma once
// The bytes of a Telnet connection with the com-port option (RFC 854, RFC
// 2217), as pure logic: data on the way out with every 0xFF (IAC) doubled, and
// the way in taken apart into data (a doubled IAC undone), the option
// negotiation (answered here: BINARY and SUPPRESS-GO-AHEAD both ways and
// COM-PORT-OPTION on our side are accepted, everything else refused) and the
// com-port answers of the server, which the caller checks. Nothing here
// reads or writes a socket: the caller sends what out() collects.

#include <QByteArray>
#include <QVector>

class TelnetCodec {
public:
    enum : unsigned char {
        kIac = 255,
        kDont = 254,
        kDo = 253,
        kWont = 252,
        kWill = 251,
        kSb = 250,
        kSe = 240,
        kBinary = 0,
        kSuppressGoAhead = 3,
        kComPort = 44,
    };
    // Com-port commands from client to server; the server answers with the
    // same command plus kServerOffset.
    enum Command : unsigned char {
        kSetBaudRate = 1,
        kSetDataSize = 2,
        kSetParity = 3,
        kSetStopSize = 4,
        kSetControl = 5,
        kNotifyLineState = 6,
        kNotifyModemState = 7,
        kFlowSuspend = 8,
        kFlowResume = 9,
        kSetLineStateMask = 10,
        kSetModemStateMask = 11,
        kPurgeData = 12,
    };
    static constexpr int kServerOffset = 100;
    // Values of SET-PARITY, SET-STOPSIZE, SET-CONTROL and PURGE-DATA.
    enum : unsigned char { kParityNone = 1, kParityOdd = 2, kParityEven = 3 };
    enum : unsigned char { kStopOne = 1, kStopTwo = 2 };
    enum : unsigned char {
        kNoFlowControl = 1,
        kBreakOn = 5,
        kBreakOff = 6,
        kDtrOn = 8,
        kDtrOff = 9,
        kRtsOn = 11,
        kRtsOff = 12,
    };
    enum : unsigned char { kPurgeReceive = 1, kPurgeTransmit = 2, kPurgeBoth = 3 };

    // A com-port answer of the server: the client's command number and the
    // value bytes as sent (IAC undone).
    struct Answer {
        int command;
        QByteArray value;
        bool operator==(const Answer &o) const { return command == o.command && value == o.value; }
    };

    // Appends data to out with every IAC doubled.
    static void escape(const char *data, int count, QByteArray &out);
    // One com-port command: IAC SB COM-PORT-OPTION command value IAC SE.
    static QByteArray command(Command command, const QByteArray &value);
    static QByteArray command(Command command, unsigned char value) { return TelnetCodec::command(command, QByteArray(1, char(value))); }
    static QByteArray baudRate(quint32 rate);
    // The value of a SET-BAUDRATE answer (0 when it is not four bytes).
    static quint32 baudRateOf(const QByteArray &value);

    // What a client says first: WILL and DO BINARY and SUPPRESS-GO-AHEAD, WILL COM-PORT-OPTION.
    QByteArray greeting();

    // Takes received bytes apart: the data goes to data (at most count bytes
    // are appended), negotiation answers to out(), com-port answers to answers().
    // A sequence cut between two calls goes on in the next.
    void decode(const char *in, int count, char *data, int &dataCount);

    // What is to be sent back to the server (negotiation answers); taken by the caller.
    QByteArray &out() { return out_; }
    QVector<Answer> &answers() { return answers_; }
    // The server agreed to the com-port option (it said DO COM-PORT-OPTION).
    bool comPortAccepted() const { return local_[kComPortSlot] == On; }
    // The server refused it (DONT COM-PORT-OPTION).
    bool comPortRefused() const { return comPortRefused_; }

private:
    enum State { Data, Iac, Verb, Sub, SubIac };
    enum Agreement { Off, Asked, On };
    static constexpr int kComPortSlot = 2;
    static int slotOf(unsigned char option, bool local);
    void negotiate(unsigned char verb, unsigned char option);
    void subnegotiationEnds();

    State state_ = Data;
    unsigned char verb_ = 0;
    QByteArray sub_;
    // Our side (WILL) for BINARY, SGA, COM-PORT; the server's side (DO) for BINARY, SGA.
    Agreement local_[3] = {Off, Off, Off};
    Agreement remote_[2] = {Off, Off};
    bool comPortRefused_ = false;
    QByteArray out_;
    QVector<Answer> answers_;
};
