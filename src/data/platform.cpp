/*
 * Implements the platform services for each system. On Windows the drag setting goes through
 * SystemParametersInfoA and a native event filter answers the session-end query; elsewhere a stub
 * reports the setting off and ignores every call. systemPlatform() hands out one function-local
 * static instance, which switchOffDragFullWindows() and restoreDragFullWindows() use as a pair:
 * the first returns whether it changed anything, and the second acts only on that answer. The file
 * helpers flush a file, rename over a target and flush a directory with each system's own calls.
 */
#include "platform.h"

#include <QFile>
#include <QFileDevice>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>

#include <io.h>
#include <qt_windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_WIN

// Answers Windows' question whether the session may end with yes, before anything else of the
// program can say no. The end of the session itself is left to the default handling.
class SessionEndFilter : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override
    {
        // Qt delivers Windows messages under these two event type names, and any other native
        // event is passed on untouched.
        if (eventType != "windows_generic_MSG" && eventType != "windows_dispatcher_MSG")
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        // Returning true with *result set to TRUE answers yes and keeps later handlers from seeing
        // the query. WM_ENDSESSION is not caught, so it gets the default handling.
        if (msg && msg->message == WM_QUERYENDSESSION) {
            if (result)
                *result = TRUE;
            return true;
        }
        return false;
    }
};

class WindowsPlatform : public Platform
{
public:
    bool dragFullWindows() const override
    {
        BOOL on = FALSE;
        // When the query fails, the setting counts as off, so the program neither switches it off
        // nor restores it later.
        if (!SystemParametersInfoA(SPI_GETDRAGFULLWINDOWS, 0, &on, 0))
            return false;
        return on != FALSE;
    }

    void setDragFullWindows(bool on) override
    {
        // SPIF_UPDATEINIFILE writes the change to the user profile and SPIF_SENDCHANGE broadcasts
        // it. A failure of the call is not reported.
        SystemParametersInfoA(SPI_SETDRAGFULLWINDOWS, on ? TRUE : FALSE, nullptr,
                              SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
    }

    void registerSessionEndHandlers() override
    {
        // Without an application object there is nothing to install on. m_registered keeps a
        // second call from installing the filter again.
        if (m_registered || !QCoreApplication::instance())
            return;
        QCoreApplication::instance()->installNativeEventFilter(&m_filter);
        m_registered = true;
    }

private:
    SessionEndFilter m_filter;
    bool m_registered = false;
};

using SystemPlatform = WindowsPlatform;

#else

// No desktop services here: the drag setting is off and stays so, and no session asks us.
class NoDesktopPlatform : public Platform
{
public:
    bool dragFullWindows() const override { return false; }
    void setDragFullWindows(bool) override {}
    void registerSessionEndHandlers() override {}
};

using SystemPlatform = NoDesktopPlatform;

#endif

} // namespace

Platform::~Platform() = default;

Platform &systemPlatform()
{
    static SystemPlatform platform;
    return platform;
}

bool switchOffDragFullWindows(Platform &platform)
{
    // This is false both when the setting is off and when it cannot be read.
    if (!platform.dragFullWindows())
        return false;
    platform.setDragFullWindows(false);
    return true;
}

void restoreDragFullWindows(Platform &platform, bool wasOn)
{
    if (wasOn)
        platform.setDragFullWindows(true);
}

#ifdef Q_OS_WIN

bool syncToDisk(QFileDevice &file, QString *error)
{
    // _commit flushes the descriptor's data to the disk, and on failure it sets errno.
    if (_commit(file.handle()) == 0)
        return true;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool replaceFile(const QString &from, const QString &to, QString *error)
{
    // With MOVEFILE_WRITE_THROUGH the call returns only after the move is on the disk, so
    // syncDirectory has nothing to add here.
    if (MoveFileExW(reinterpret_cast<const wchar_t *>(from.utf16()), reinterpret_cast<const wchar_t *>(to.utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    if (error)
        *error = qt_error_string(int(GetLastError()));
    return false;
}

void syncDirectory(const QString &)
{
}

#else

bool syncToDisk(QFileDevice &file, QString *error)
{
    if (::fsync(file.handle()) == 0)
        return true;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool replaceFile(const QString &from, const QString &to, QString *error)
{
    // rename() replaces a link at `to` by the file itself and never follows it.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

void syncDirectory(const QString &directory)
{
    // A directory opened read-only can still be passed to fsync, which makes a rename inside it
    // durable. Failures to open it or to sync it are dropped.
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

#endif
