// SPDX-License-Identifier: MIT
#pragma once
// Stands in for the message boxes, the error box and the file dialogs: records
// what would have been shown and answers the dialogs from a queue.

#include <QEventLoop>
#include <QList>
#include <QStringList>
#include <QTimer>

#include "widgets/UiSeam.h"

class FakeUi : public UiSeam {
public:
    struct Box {
        QString caption, text, detail;
    };
    struct DialogUse {
        TFileDialog::Kind kind;
        QString defaultExt, filter, startName;
    };

    QList<Box> messages; // plain message boxes
    QList<Box> errors;   // standard error boxes
    QList<DialogUse> dialogs;
    // Answers for the next file dialogs; an empty string cancels. With no
    // answer queued a dialog is cancelled.
    QStringList fileAnswers;
    // How long the user takes to read an error box before pressing "OK". The
    // box's own event loop runs meanwhile, as a real modal box's does, so
    // ticks and notifications go on behind it.
    int errorBoxReadMs = 0;
    int errorsAnswered = 0;

    void messageBox(const QString &caption, const QString &text, const QString &detail) override
    {
        messages.append({caption, text, detail});
    }
    void errorBox(const QString &caption, const QString &text, const QString &detail) override
    {
        errors.append({caption, text, detail});
        if (errorBoxReadMs > 0) {
            QEventLoop box;
            QTimer::singleShot(errorBoxReadMs, &box, &QEventLoop::quit);
            box.exec();
        }
        ++errorsAnswered;
    }
    bool runFileDialog(TFileDialog &dialog) override
    {
        dialogs.append({dialog.kind(), dialog.DefaultExt, dialog.Filter, dialog.FileName});
        const QString answer = fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
        if (answer.isEmpty())
            return false;
        dialog.FileName = answer;
        return true;
    }
    // The questions asked ("Ja"/"Nein"), and the answers for the next ones;
    // with no answer queued a question gets "Nein".
    QList<Box> questions;
    QList<bool> yesAnswers;
    bool askYesNo(const QString &caption, const QString &text) override
    {
        questions.append({caption, text, {}});
        return !yesAnswers.isEmpty() && yesAnswers.takeFirst();
    }
    // The forms shown (caption, the values they started with) and the values
    // the next ones are left with on "OK"; with none queued a form is cancelled.
    struct FormUse {
        QString caption;
        QStringList labels, startValues;
    };
    QList<FormUse> forms;
    QList<QStringList> formAnswers;
    bool editFields(const QString &caption, const QStringList &labels, QStringList &values) override
    {
        forms.append({caption, labels, values});
        if (formAnswers.isEmpty())
            return false;
        values = formAnswers.takeFirst();
        return true;
    }
    QStringList errorTexts() const
    {
        QStringList texts;
        for (const Box &b : errors)
            texts << b.text;
        return texts;
    }
};
