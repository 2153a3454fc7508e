// SPDX-License-Identifier: MIT
#pragma once
// Answers every file dialog with one path and swallows message boxes, so the
// benchmarks can drive the real handlers.

#include <QString>
#include <cstdio>

#include "widgets/UiSeam.h"

class BenchUi : public UiSeam {
public:
    QString answer;
    void messageBox(const QString &, const QString &text, const QString &) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    void errorBox(const QString &, const QString &text, const QString &detail) override
    {
        std::fprintf(stderr, "error: %s %s\n", qPrintable(text), qPrintable(detail));
    }
    bool editFields(const QString &, const QStringList &, QStringList &) override { return false; }
    bool askYesNo(const QString &, const QString &) override { return true; }
    bool runFileDialog(TFileDialog &dialog) override
    {
        dialog.FileName = answer;
        return !answer.isEmpty();
    }
};
