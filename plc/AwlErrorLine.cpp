// SPDX-License-Identifier: MIT
#include "plc/AwlErrorLine.h"

namespace AwlErrorLine {

namespace {
const QByteArray kPrefix = "AWL ERROR line ";

// The board's line number; 0 when the answer has none.
int boardLine(const QByteArray &answer)
{
    if (!answer.startsWith(kPrefix))
        return 0;
    const qsizetype colon = answer.indexOf(':', kPrefix.size());
    if (colon < 0)
        return 0;
    bool ok = false;
    // Everything between prefix and colon must parse as one number; "12a", zero or a negative
    // gives 0, which callers read as no line.
    const int n = answer.mid(kPrefix.size(), colon - kPrefix.size()).toInt(&ok);
    return ok && n > 0 ? n : 0;
}

bool startsAProgram(const QByteArray &line)
{
    // Case and surrounding blanks don't matter, but a keyword followed by anything else on its
    // line is no match.
    const QByteArray word = line.trimmed().toUpper();
    return word == "VAR_INPUT" || word == "VAR_OUTPUT" || word == "VAR" || word == "AWL_START";
}
} // namespace

std::optional<int> boxLine(const QByteArrayList &programLines, const QByteArray &answer)
{
    const int n = boardLine(answer);
    if (n == 0)
        return std::nullopt;
    for (qsizetype start = 0; start < programLines.size(); ++start) {
        if (!startsAProgram(programLines[start]))
            continue;
        const qsizetype line = start + n; // 1-based: the start itself is the board's line 1
        if (line > programLines.size())
            return std::nullopt;
        return int(line);
    }
    return std::nullopt;
}

QByteArray what(const QByteArray &answer)
{
    if (boardLine(answer) == 0)
        return answer;
    // The colon surely exists here, as boardLine() found it; later colons stay in the text.
    return answer.mid(answer.indexOf(':', kPrefix.size()) + 1).trimmed();
}

} // namespace AwlErrorLine
