// SPDX-License-Identifier: MIT
#include "board/AwlProgram.h"

#include "board/GpioBank.h"

namespace {

// Translates AWL text into a flat list of instructions and runs that list against the GPIO pins.
// compile() walks the lines with a section state; declarations and directly written pins become
// entries in variables_, found through names_, and instructions refer to them by index. After a
// successful compile, start() prepares the outputs, scan() is called repeatedly, and stop() drives
// the outputs low. Flags and outputs keep their values in variables_ from one scan to the next,
// while inputs are read from the pin at each use.
enum class Section { None, Input, Output, Flags, Code, Done };

QByteArray withoutComment(const QByteArray &line)
{
    // simplified() also reduces runs of blanks to one space, so that splitting at ' ' later yields
    // no empty words.
    const int at = line.indexOf("//");
    return (at < 0 ? line : line.left(at)).simplified();
}

QByteArray lineError(int number, const QByteArray &what, const QByteArray &text)
{
    return "line " + QByteArray::number(number) + ": " + what + ": '" + text + "'";
}

bool isSectionKeyword(const QByteArray &upper)
{
    for (const char *keyword : {"VAR_INPUT", "VAR_OUTPUT", "VAR", "AWL_START", "END_AWL"})
        if (upper == keyword)
            return true;
    return false;
}

// "PA0" .. "PI15" as a pin index; -1 for anything else.
int directPin(const QByteArray &word)
{
    if (word.size() < 3 || word.size() > 4 || word[0] != 'P')
        return -1;
    bool ok = false;
    const int bit = word.mid(2).toInt(&ok);
    // A leading zero as in "PA05" is refused; "PA0" has only three characters and passes.
    if (!ok || bit < 0 || bit >= GpioBank::kBitsPerPort || (word.size() == 4 && word[2] == '0'))
        return -1;
    const char port = word[1];
    if (port < 'A' || port >= 'A' + GpioBank::kPorts)
        return -1;
    // With 16 bits per port, PB3 becomes 1 * 16 + 3 = 19.
    return (port - 'A') * GpioBank::kBitsPerPort + bit;
}

} // namespace

void AwlProgram::clear()
{
    variables_.clear();
    names_.clear();
    code_.clear();
}

bool AwlProgram::compile(const QList<QByteArray> &lines, QByteArray *error)
{
    // The previous program is gone even when this compile fails; a failure leaves the entries
    // accepted up to the faulty line.
    clear();
    Section section = Section::None;
    bool inDeclaration = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray text = withoutComment(lines[i]);
        if (text.isEmpty())
            continue;
        // Names and mnemonics are matched in upper case, while error messages quote the line as it
        // was written.
        const QByteArray upper = text.toUpper();
        QByteArray message;
        if (section == Section::Done) {
            *error = lineError(i + 1, "text after END_AWL", text);
            return false;
        }
        if (inDeclaration) {
            if (upper == "END_VAR") {
                inDeclaration = false;
                continue;
            }
            // Without this test a "VAR" line inside an open flag block would be taken as a flag of
            // that name.
            if (isSectionKeyword(upper)) {
                *error = lineError(i + 1, "END_VAR missing", text);
                return false;
            }
            const Kind kind = section == Section::Input ? Kind::Input
                              : section == Section::Output ? Kind::Output
                                                           : Kind::Flag;
            if (!declare(upper.split(' '), kind, &message)) {
                *error = lineError(i + 1, message, text);
                return false;
            }
            continue;
        }
        if (section == Section::Code) {
            if (upper == "END_AWL") {
                section = Section::Done;
                continue;
            }
            if (!instruction(upper.split(' '), &message)) {
                *error = lineError(i + 1, message, text);
                return false;
            }
            continue;
        }
        // Declaration blocks may repeat and come in any order, but only before AWL_START:
        // afterwards each line is handled as code above.
        if (upper == "VAR_INPUT" || upper == "VAR_OUTPUT" || upper == "VAR") {
            section = upper == "VAR_INPUT" ? Section::Input : upper == "VAR_OUTPUT" ? Section::Output : Section::Flags;
            inDeclaration = true;
        } else if (upper == "AWL_START") {
            section = Section::Code;
        } else {
            *error = lineError(i + 1, "unexpected", text);
            return false;
        }
    }
    // Tested before the section, because an unclosed block would otherwise be reported as a
    // missing AWL_START.
    if (inDeclaration) {
        *error = "END_VAR missing";
        return false;
    }
    if (section != Section::Done) {
        *error = section == Section::Code ? "END_AWL missing" : "AWL_START missing";
        return false;
    }
    return true;
}

bool AwlProgram::declare(const QList<QByteArray> &words, Kind kind, QByteArray *error)
{
    const QByteArray &name = words[0];
    if (names_.contains(name)) {
        *error = "declared twice";
        return false;
    }
    int pin = -1;
    if (kind == Kind::Flag) {
        if (words.size() != 1) {
            *error = "a flag takes no address";
            return false;
        }
    } else {
        // The order matters: the word count is checked before words[1] and words[2] are touched,
        // and pin is set only by the last test.
        if (words.size() != 3 || words[1] != "AT" || (pin = directPin(words[2])) < 0) {
            *error = "expected name AT P<port><bit>";
            return false;
        }
    }
    // The size before the append is the index the new variable will get.
    names_.insert(name, int(variables_.size()));
    variables_.append({kind, pin});
    return true;
}

int AwlProgram::operand(const QByteArray &word)
{
    // Declared names come first, so a flag named PA0 hides the pin PA0.
    const auto found = names_.constFind(word);
    if (found != names_.constEnd())
        return *found;
    const int pin = directPin(word);
    if (pin < 0)
        return -1;
    // A pin used directly reads as an input.
    names_.insert(word, int(variables_.size()));
    // Later uses of the same word find this entry again. Being an Input, it cannot be written: an
    // output pin must be written through its declared name.
    variables_.append({Kind::Input, pin});
    return int(variables_.size()) - 1;
}

bool AwlProgram::instruction(const QList<QByteArray> &words, QByteArray *error)
{
    struct OpName {
        const char *name;
        Op op;
        bool needsOperand;
    };
    // Instructions by their mnemonic.
    static const OpName kOps[] = {
        {"U", Op::And, true},   {"UN", Op::AndNot, true}, {"O", Op::Or, true},     {"ON", Op::OrNot, true},
        {"X", Op::Xor, true},   {"XN", Op::XorNot, true}, {"NOT", Op::Not, false}, {"=", Op::Assign, true},
        {"S", Op::Set, true},   {"R", Op::Reset, true},
    };
    for (const OpName &op : kOps) {
        if (words[0] != op.name)
            continue;
        if (!op.needsOperand) {
            if (words.size() != 1) {
                *error = "no operand expected";
                return false;
            }
            // NOT has no variable; scan() must handle it before using the index.
            code_.append({op.op, -1});
            return true;
        }
        if (words.size() != 2) {
            *error = "one operand expected";
            return false;
        }
        // operand() may append to variables_, so an index is kept here rather than a reference.
        const int v = operand(words[1]);
        if (v < 0) {
            *error = "unknown operand";
            return false;
        }
        const Op o = op.op;
        if ((o == Op::Assign || o == Op::Set || o == Op::Reset) && variables_[v].kind == Kind::Input) {
            *error = "an input cannot be written";
            return false;
        }
        code_.append({o, v});
        return true;
    }
    *error = "unknown instruction";
    return false;
}

bool AwlProgram::read(const Variable &v, const GpioBank &gpio) const
{
    // Flags and outputs give the value last written by the program, not the level at the pin.
    return v.kind == Kind::Input ? gpio.level(v.pin) : v.value;
}

void AwlProgram::start(GpioBank &gpio)
{
    for (Variable &v : variables_) {
        // Clears flags as well, so nothing latched with S survives a restart.
        v.value = false;
        if (v.kind == Kind::Output) {
            gpio.setMode(v.pin, PinMode::Output);
            gpio.setOutput(v.pin, false);
        }
    }
}

void AwlProgram::scan(GpioBank &gpio)
{
    bool rlo = false;
    bool first = true; // the next logic instruction loads the RLO
    for (const Instruction &in : code_) {
        // Leaves first unchanged: a NOT directly after a write flips the old RLO, which a
        // following = would store but a following U replaces.
        if (in.op == Op::Not) {
            rlo = !rlo;
            continue;
        }
        Variable &v = variables_[in.variable];
        switch (in.op) {
        case Op::Assign:
        case Op::Set:
        case Op::Reset:
            // Assign writes in either case; S and R leave the value alone when RLO is 0.
            if (in.op == Op::Assign)
                v.value = rlo;
            else if (rlo)
                v.value = in.op == Op::Set;
            // The pin is driven at once, not at the end of the scan, so with two writes to one
            // output it briefly carries the first value.
            if (v.kind == Kind::Output)
                gpio.setOutput(v.pin, v.value);
            // The RLO itself stays, so several writes in a row all use the same result: U PA0, =
            // X, = Y gives both the level of PA0.
            first = true;
            continue;
        default:
            break;
        }
        bool x = read(v, gpio);
        if (in.op == Op::AndNot || in.op == Op::OrNot || in.op == Op::XorNot)
            x = !x;
        // The first operand replaces the RLO whatever the operator, but its negation counts. There
        // is no precedence afterwards: U A, O B, U C means (A or B) and C. With A = 0, B = 1, C =
        // 0 the RLO goes 0, 1, 0.
        if (first)
            rlo = x;
        else if (in.op == Op::And || in.op == Op::AndNot)
            rlo = rlo && x;
        else if (in.op == Op::Or || in.op == Op::OrNot)
            rlo = rlo || x;
        else
            rlo = rlo != x;
        first = false;
    }
}

void AwlProgram::stop(GpioBank &gpio)
{
    // Only the pins go low; the stored values stay until start() clears them.
    for (const Variable &v : variables_)
        if (v.kind == Kind::Output)
            gpio.setOutput(v.pin, false);
}

QList<int> AwlProgram::outputPins() const
{
    QList<int> pins;
    for (const Variable &v : variables_)
        if (v.kind == Kind::Output)
            pins << v.pin;
    return pins;
}

QList<int> AwlProgram::pins() const
{
    QList<int> pins;
    // Flags carry -1 and are left out. A pin both declared and written directly has two entries
    // and appears twice.
    for (const Variable &v : variables_)
        if (v.pin >= 0)
            pins << v.pin;
    return pins;
}
