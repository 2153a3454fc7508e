// SPDX-License-Identifier: MIT
#pragma once
// Saves what a log or capture held at the moment of the click while the
// window goes on receiving: the file is formatted on the user-interface
// thread in slices of a few milliseconds between the other events (reading
// the store needs no lock there, and what arrives meanwhile lies beyond the
// snapshot), and a thread of its own writes the pieces and puts the file in
// place (TSaveFile), so a slow disk or the final flush to it never holds up
// the window. Its progress shows as any long operation's (BusyProgress).
//
// The source keeps what it reads alive (a log cleared meanwhile hands its
// lines over to the save). A save still running when its owner ends (the
// window closes, a signal ends the program) is finished first: nothing the
// user asked to save is dropped. Failures are reported when the save ends:
// a read-back failure of the source as an incomplete save (the file is not
// replaced), a write failure as "Stream-Schreibfehler" with path and reason.
//
// A new save of the file a running save writes stops the running one, which
// then does not put its file in place (SaveTargets): the last click wins.

#include <QObject>
#include <QString>
#include <memory>

class Clock;
class ClockTimer;
class BusyProgress;
class SaveTargets;
class TSaveFile;

class SnapshotSave : public QObject {
    Q_OBJECT
public:
    // What is saved, read in order from where the last call ended.
    class Source {
    public:
        virtual ~Source() = default;
        // The units of the snapshot ("Zeilen", "Bytes") and their number.
        virtual QString unit() const = 0;
        virtual qint64 total() const = 0;
        // Units produced so far.
        virtual qint64 done() const = 0;
        // Appends the next units' bytes to out, about maxBytes of them (a
        // whole unit more at most); throws KError when the store cannot be
        // read back.
        virtual void produce(QByteArray &out, qint64 maxBytes) = 0;
    };

    // Creates the file (throwing the "kann nicht erstellt werden" failure at
    // once) and starts the save; it belongs to owner and deletes itself when
    // it has ended.
    static SnapshotSave *start(const QString &path, std::unique_ptr<Source> source, QObject *owner);
    ~SnapshotSave() override;

    // The target's full path.
    const QString &path() const { return target_; }

private:
    struct Writer;
    SnapshotSave(std::unique_ptr<TSaveFile> file, std::unique_ptr<Source> source, QObject *owner);
    void slice();
    // Formats one piece and hands it to the writer; false when the source is
    // done or failed.
    bool producePiece();
    void writerEnded();
    void finish();
    // Stops the save writing the same file, if any, and notes this one as its writer.
    void takeOver();
    // A newer save of the file took over: nothing more is written, nothing put in place.
    void stopForNewer();

    std::unique_ptr<Source> source_;
    std::shared_ptr<Writer> writer_;
    std::unique_ptr<BusyProgress> progress_;
    // The slices between the other events come at a display's pace, on the
    // installed clock's frames (a test that holds the frames holds the save).
    Clock &frames_;
    std::unique_ptr<ClockTimer> slices_;
    QString target_;
    SaveTargets &targets_;
    QString key_; // the file as SaveTargets knows it
    bool superseded_ = false;
    QString readFailure_; // the source's failure, when it had one
    bool existed_ = false;
    bool ended_ = false;
};

// A text known whole (a program), as a source.
std::unique_ptr<SnapshotSave::Source> textSnapshot(QByteArray text);
