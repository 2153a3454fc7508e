// SPDX-License-Identifier: MIT
#pragma once
// A run's results as JUnit XML, the format CI servers read: one testsuite
// named after the script, one testcase per step with its time in seconds, a
// failure element with the reason (file:line), the pattern, its time-out and
// the last lines received, and the whole transcript, time-stamped, in
// system-out. Everything received is text in the document, never markup.

#include <QByteArray>

struct ScriptResults;

namespace JUnitReport {
QByteArray write(const ScriptResults &results);
// One transcript line: "[  12.345] > text" (sent), "<" received, "#" a note.
QByteArray transcriptText(const ScriptResults &results);
} // namespace JUnitReport
