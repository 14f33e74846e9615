#pragma once

#include <QString>

// A SQLite file layer for tests, over the default one of the system. install() registers it as
// the default of the process, so every connection opened afterwards goes through it: the
// program's stores, the attached files of their transactions and plain connections alike.
//
// It counts the reads, writes, syncs, truncations and deletions on the files of one watched
// directory (the table files, their journals and the super-journals of transactions over
// several files), fails the n-th call of a chosen kind once with the I/O error a failing device
// gives for it, and answers SQLITE_FULL to a write that would make a watched file larger than a
// size limit, as a full disk does. Files elsewhere (temporary files, other directories) pass
// untouched. Memory-mapped reads are refused, so every page read is a counted read.
//
// All members may be called from any thread; the fault and the counters are shared by the whole
// process.
class FaultyVfs
{
public:
    enum Kind { Read, Write, Sync, Truncate, Delete };
    static constexpr int KindCount = 5;

    // Registers the layer as the default (once) and returns it.
    static FaultyVfs &install();

    // Only files in `directory` are counted, failed and limited; an empty text watches nothing.
    void watch(const QString &directory);

    // Counters back to zero, no fault armed, no size limit (the watched directory stays).
    void reset();

    // Calls of `kind` on watched files since the last reset().
    int calls(Kind kind) const;

    // The n-th call of `kind` (counted from the last reset(), 1 is the first) fails once with
    // errorCode(kind); every other call passes.
    void failAt(Kind kind, int n);
    // The n-th call of `kind` ends the process at once (exit code DeathExitCode), before it
    // reaches the file: the process dies at that very point, as with a kill or a power cut
    // (what the system had taken before stays, as it does when only the process dies).
    void dieAt(Kind kind, int n);
    static constexpr int DeathExitCode = 86;
    void disarm();
    // Whether the armed fault has been given out.
    bool fired() const;

    // Writes that would take a watched file past `bytes` answer SQLITE_FULL; 0 lifts the limit.
    void setSizeLimit(qint64 bytes);
    // Writes refused by the size limit since the last reset().
    int fullAnswers() const;

    // false: syncs are still counted and failed, but no longer passed on to the device (they are
    // by default). A test that cuts no power needs nothing on the platter, and a real sync costs
    // milliseconds. Holds for every file, watched or not.
    void setDeviceSyncs(bool passOn);

    static const char *kindName(Kind kind);   // "read", "write", ...
    static int errorCode(Kind kind);          // SQLITE_IOERR_READ, SQLITE_IOERR_WRITE, ...

private:
    FaultyVfs() = default;
};
