#pragma once
// A compact list of text lines: all characters in one Latin-1 byte array and
// the end offset of every line. A log of millions of lines costs its
// characters plus four bytes a line, with no object per line.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class LineStore {
public:
    int count() const { return int(ends_.size()); }
    bool isEmpty() const { return ends_.empty(); }

    void append(const char *latin1, int size)
    {
        chars_.append(latin1, size);
        ends_.push_back(quint32(chars_.size()));
        if (size > maxLength_)
            maxLength_ = size;
    }
    void append(const QByteArray &latin1) { append(latin1.constData(), int(latin1.size())); }
    void append(const QString &text) { append(text.toLatin1()); }
    void clear()
    {
        chars_ = QByteArray();
        ends_ = std::vector<quint32>();
        maxLength_ = 0;
    }

    // The line's bytes without copying (valid until the next change).
    QByteArray bytes(int i) const
    {
        const quint32 begin = i == 0 ? 0 : ends_[size_t(i) - 1];
        return QByteArray::fromRawData(chars_.constData() + begin, int(ends_[size_t(i)] - begin));
    }
    QString text(int i) const { return QString::fromLatin1(bytes(i)); }
    QStringList texts() const
    {
        QStringList all;
        all.reserve(count());
        for (int i = 0; i < count(); ++i)
            all.append(text(i));
        return all;
    }
    int maxLength() const { return maxLength_; }
    qint64 characterCount() const { return chars_.size(); }

private:
    QByteArray chars_;
    std::vector<quint32> ends_;
    int maxLength_ = 0;
};
