// SPDX-License-Identifier: MIT
#pragma once
// Rows of text as a view shows them and a search reads them: a log's store,
// a hex listing computed from bytes. Views draw only the rows in sight and a
// search reads row after row, so a source holds no text of its own for them.

#include <QByteArray>
#include <QString>

class TLineSource {
public:
    virtual ~TLineSource() = default;
    virtual int rowCount() const = 0;
    virtual QString rowText(int row) const = 0;
    // The row's Latin-1 bytes, without a copy where the source can (valid
    // until the source changes); for searching.
    virtual QByteArray rowLatin1(int row) const { return rowText(row).toLatin1(); }
    // The longest row in characters (for the horizontal scroll range).
    virtual int maxRowLength() const = 0;
};
