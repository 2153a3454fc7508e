// SPDX-License-Identifier: MIT
#pragma once
// Rows of text as a view shows them and a search reads them: a log's store,
// a hex listing computed from bytes. Views draw only the rows in sight and a
// search reads row after row, so a source holds no text of its own for them.
// Rows are counted in 64 bits.

#include <QByteArray>
#include <QString>

class TLineSource {
public:
    virtual ~TLineSource() = default;
    virtual qint64 rowCount() const = 0;
    virtual QString rowText(qint64 row) const = 0;
    // The row's Latin-1 bytes, without a copy where the source can (valid
    // until the source changes); for searching.
    virtual QByteArray rowLatin1(qint64 row) const { return rowText(row).toLatin1(); }
    // Up to n characters of the row from character `from` on: what a view
    // draws of it, so that a row of any length paints as fast as a short one.
    virtual QString rowPart(qint64 row, qint64 from, int n) const { return rowText(row).mid(from, n); }
    // The longest row in characters (for the horizontal scroll range).
    virtual int maxRowLength() const = 0;
};
