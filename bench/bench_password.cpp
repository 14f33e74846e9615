// Password check benchmark: times the login's check of a typed password against its stored
// hash (PBKDF2-HMAC-SHA256 with the program's rounds), the deliberate cost of every guess. One
// check should take some 50 ms; the wall time and the processor time of the check are printed.
//
//   build/bench/bench_password [CHECKS]     (CHECKS defaults to 20)

#include "passwordhash.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <ctime>

namespace {

double processMs()
{
    return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int checks = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
    const QString stored = PasswordHash::hash(QStringLiteral("Tajne-Heslo-77"));
    int accepted = 0;
    QElapsedTimer wall;
    wall.start();
    const double cpuStart = processMs();
    for (int i = 0; i < checks; ++i)
        accepted += PasswordHash::matches(i % 2 ? QStringLiteral("Tajne-Heslo-77") : QStringLiteral("spatne"), stored);
    const double cpu = processMs() - cpuStart;
    const double elapsed = double(wall.nsecsElapsed()) / 1e6;
    std::printf("password check (%d rounds): %.1f ms wall, %.1f ms processor per check (%d checks, %d right)\n",
                PasswordHash::Rounds, elapsed / checks, cpu / checks, checks, accepted);
    return accepted == checks / 2 ? 0 : 1;
}
