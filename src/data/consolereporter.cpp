/*
 * Writes each message to stderr as one line made from its title and text, answers questions with
 * No, and passes fatal messages to an end function that is std::exit unless the caller gives
 * another. Also reads a password from the terminal with echo turned off. report() builds its line
 * through lineFor(), so the text can be checked without writing it.
 */
#include "consolereporter.h"

#include <cstdio>
#include <cstdlib>
#ifndef _WIN32
#include <termios.h>
#endif

ConsoleReporter::ConsoleReporter(ProgramEnd end)
    : m_end(std::move(end))
{
    // An empty function from the caller is replaced here, so report() can call m_end without
    // checking it first.
    if (!m_end)
        m_end = [](int code) { std::exit(code); };
}

QString ConsoleReporter::lineFor(MessageId id, const MessageArgs &args)
{
    QString text = messageText(id, args);
    // Four blanks follow each line break, so later lines sit indented beneath the title: "a\nb"
    // becomes "a\n    b".
    text.replace(QLatin1Char('\n'), QStringLiteral("\n    "));
    const QString title = messageTitle(id);
    return title.isEmpty() ? text : title + QStringLiteral(": ") + text;
}

ErrorReporter::Answer ConsoleReporter::report(MessageId id, const MessageArgs &args)
{
    const QByteArray line = lineFor(id, args).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    switch (messageDef(id).kind) {
    case MessageKind::Question:
        return Answer::No;
    case MessageKind::Fatal:
        // m_end may return, as a test's function does; the answer is then Ok.
        m_end(1);
        return Answer::Ok;
    case MessageKind::Notice:
        break;
    }
    return Answer::Ok;
}

QString askPasswordOnTerminal(const QString &server)
{
#ifdef _WIN32
    (void)server;
    return QString();
#else
    // The prompt and the reading go to the terminal itself, even when stdin and stdout are
    // redirected.
    FILE *tty = std::fopen("/dev/tty", "r+");
    if (!tty)
        return QString();
    std::fprintf(tty, "Password for %s: ", server.toUtf8().constData());
    std::fflush(tty);
    termios saved{};
    // When the terminal settings cannot be read, the password is read with echo on and nothing is
    // restored afterwards.
    const bool quiet = tcgetattr(fileno(tty), &saved) == 0;
    if (quiet) {
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(fileno(tty), TCSAFLUSH, &silent);
    }
    char line[1024] = {};
    // fgets keeps the line break. A line longer than 1023 bytes is cut at that length.
    const bool read = std::fgets(line, sizeof line, tty) != nullptr;
    if (quiet)
        tcsetattr(fileno(tty), TCSAFLUSH, &saved);
    std::fputc('\n', tty);
    std::fclose(tty);
    QString password = read ? QString::fromLocal8Bit(line) : QString();
    // Strips the CR and LF that fgets leaves at the end of the line.
    while (password.endsWith(QLatin1Char('\n')) || password.endsWith(QLatin1Char('\r')))
        password.chop(1);
    return password;
#endif
}
