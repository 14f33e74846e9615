#include "fieldedit.h"
#include "lockholderprocess.h"
#include "mainframe.h"
#include "programrun.h"
#include "tablefixtures.h"
#include "updatecards.h"
#include "waitprobe.h"
#include "widgettest.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

namespace {

// Tells when the program first showed a message box, in ms from start().
class MessageClock : public QObject
{
public:
    MessageClock() { qApp->installEventFilter(this); }
    ~MessageClock() override { qApp->removeEventFilter(this); }

    void start() { m_clock.start(); }
    qint64 elapsed() const { return m_clock.elapsed(); }
    qint64 messageShownAt() const { return m_messageAt; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_clock.isValid() && m_messageAt < 0 && event->type() == QEvent::Show &&
            qobject_cast<QMessageBox *>(watched))
            m_messageAt = m_clock.elapsed();
        return false;
    }

private:
    QElapsedTimer m_clock;
    qint64 m_messageAt = -1;
};

// The colour of a window of another program laid over the form: no window of ours shows it.
const QColor Cover(255, 0, 255);

// What the X server shows of the screen's `rect` now.
QImage onScreen(const QRect &rect)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
}

// The share of the image's pixels in the cover's colour.
double coverShare(const QImage &image)
{
    qint64 covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            covered += image.pixelColor(x, y) == Cover ? 1 : 0;
    return image.isNull() ? 1.0 : double(covered) / (qint64(image.width()) * image.height());
}

QPushButton *buttonOf(QWidget *window, const QString &text)
{
    for (QPushButton *b : window->findChildren<QPushButton *>())
        if (b->text() == text && b->isVisible())
            return b;
    return nullptr;
}

QToolButton *toolButtonOf(QWidget *frame, const QString &caption)
{
    for (QToolButton *b : frame->findChildren<QToolButton *>())
        if (b->defaultAction() && b->defaultAction()->text() == caption)
            return b;
    return nullptr;
}

} // namespace

// The program while another station holds one of its tables.
class TstE2ELockWait : public QObject
{
    Q_OBJECT

private slots:
    void saveWaitsForAHeldTable();
};

// A changed card saved while another station writes into the card table: the program waits the
// 2 seconds a transaction may wait to begin, painting its frame under the wait cursor and taking
// nothing the user does meanwhile, then says "Transakce přerušena"; the form stays open with what
// was typed, and once the station lets go the same "Uložit" saves it.
void TstE2ELockWait::saveWaitsForAHeldTable()
{
    ProgramRun run;
    QVERIFY(run.isReady());
    const QString cardFile = QDir(run.dataDir()).filePath(tableDef(TableId::CARDS).fileName());
    const QString note = QStringLiteral("zámek na chvíli");
    const int code = run.run([&](ProgramRun &p) {
        QVERIFY(p.logIn());
        ProcedureWindow *list = p.choose(QStringLiteral("Browse"), QStringLiteral("Browse Databáze karet"));
        QVERIFY(list);
        QPushButton *change = buttonOf(list, QStringLiteral("&Edituj"));
        QVERIFY(change);
        ProgramRun::click(change);
        auto *form = qobject_cast<UpdateCARDS *>(list->runningChild());
        QVERIFY(form);
        ProgramRun::click(form->note());
        WidgetTest::retype(form->note(), note);

        LockHolder holder(QStringLiteral(HALVANE_LOCKHOLDER), QStringLiteral("reserved"), {cardFile});
        QVERIFY2(holder.locked(), qPrintable(holder.error()));

        // Another program's window lies over the form. While the save waits, it goes away: the
        // form must come back on the screen. Then the user clicks the toolbar's "Docházka" and
        // presses Escape in the form.
        const QRect formOnScreen(form->mapToGlobal(QPoint(0, 0)), form->size());
        QWidget cover;
        cover.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        cover.setAutoFillBackground(true);
        QPalette palette = cover.palette();
        palette.setColor(QPalette::Window, Cover);
        cover.setPalette(palette);
        cover.setGeometry(formOnScreen);
        cover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cover));
        QTRY_VERIFY(coverShare(onScreen(formOnScreen)) > 0.99);
        QToolButton *attendance = toolButtonOf(p.frame(), QStringLiteral("Docházka"));
        QVERIFY(attendance);

        MessageClock clock;
        int pokes = 0;
        int waitCursors = 0;
        qint64 uncoveredAt = -1;
        double coveredAfterwards = -1;
        WaitProbe probe([&] {
            ++pokes;
            const QCursor *cursor = QGuiApplication::overrideCursor();
            waitCursors += cursor && cursor->shape() == Qt::WaitCursor ? 1 : 0;
            if (uncoveredAt < 0 && clock.elapsed() > 300) {
                uncoveredAt = clock.elapsed();
                cover.hide();
                QTest::mouseClick(attendance, Qt::LeftButton);
                QTest::keyClick(form->note(), Qt::Key_Escape);
            } else if (uncoveredAt >= 0 && coveredAfterwards < 0 && clock.elapsed() > uncoveredAt + 1000) {
                coveredAfterwards = coverShare(onScreen(formOnScreen));
            }
        });
        clock.start();
        probe.startPoking();
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        probe.stopPoking();
        const qint64 told = clock.messageShownAt();
        qInfo("save into a held card table: told after %lld ms; %d pokes handled meanwhile; uncovered at %lld ms, "
              "%.3f of the form still covered a second later",
              told, pokes, uncoveredAt, coveredAfterwards);
        QVERIFY2(told >= 1900 && told < 6000, qPrintable(QString::number(told)));
        QVERIFY2(pokes >= 10, qPrintable(QString::number(pokes)));
        QVERIFY(uncoveredAt >= 0 && uncoveredAt + 1000 < told);
        QCOMPARE(coveredAfterwards, 0.0);
        QCOMPARE(waitCursors, pokes);
        QTRY_VERIFY(!QGuiApplication::overrideCursor());
        // Neither the click nor the key reached a window: no window opened, the form stays
        // open with its note.
        QCOMPARE(p.windows(), (QList<ProcedureWindow *>{list, form}));
        QCOMPARE(list->runningChild(), form);
        QVERIFY(!form->isFinished());
        QCOMPARE(form->note()->text(), note);
        QCOMPARE(run.messages().size(), qsizetype(1));
        QVERIFY2(run.messages().first().startsWith(QStringLiteral("Transakce přerušena: ")),
                 qPrintable(run.messages().first()));

        holder.kill();
        ProgramRun::click(form->saveButton());
        QTRY_VERIFY(!p.windows().contains(form));
        QVERIFY(p.exit());
    });
    QCOMPARE(code, 0);
    QCOMPARE(run.messages().size(), qsizetype(1));
    int noted = 0;
    for (const Record &card : TableFixtures::allRows(run.dataDir(), TableId::CARDS, CAR::Primary))
        noted += card.text(CAR::POZNAMKA) == note ? 1 : 0;
    QCOMPARE(noted, 1);
}

HALVANE_E2E_MAIN(TstE2ELockWait)

#include "tst_e2e_lockwait.moc"
