/*
 * Checks where the report renderer puts its texts by painting pages onto a fake A4 device at 300
 * dpi. The device's paint engine keeps each text item with its font and its baseline position,
 * converted to millimetres from the paper's corner, and draws nothing. Fixtures build a person and
 * a March 2011 month with a chosen number of detail lines, the second of which carries a warning.
 * The tests then check the heading, detail and footer positions, the band layout and page count
 * for several line counts, long texts being cut, the address box, the tab-separated text output,
 * and a PDF written to a scratch directory whose pages are counted by a regular expression.
 */
#include "reportrenderer.h"
#include "scratchdir.h"

#include <QFile>
#include <QPaintEngine>
#include <QPainter>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The resolution the recording page reports. The page size and toMm both depend on it, so changing
// it moves every expected pixel value but no millimetre value.
constexpr int kDpi = 300;

// Device pixels to millimetres: 25.4 mm is 300 px, so 1181 px is 1181 × 25.4 / 300 ≈ 100 mm.
double toMm(double px) { return px * 25.4 / kDpi; }

// One text as the renderer drew it: where its baseline starts, in millimetres from the paper's
// corner, and its font.
struct DrawnText
{
    QString text;
    double x;
    double y;
    QFont font;
};

// A paint engine that keeps every text it is asked to draw and draws nothing.
class RecordingEngine : public QPaintEngine
{
public:
    // Declaring every feature keeps QPainter from emulating operations on this engine, so text
    // arrives at drawTextItem as text items rather than as paths.
    RecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    // Returning true lets a QPainter begin on the device. The empty overrides that follow discard
    // everything except text.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawRects(const QRectF *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        // The point arrives in the painter's logical coordinates. Mapping it through the current
        // transform gives device pixels, so text the renderer places by translating the painter
        // still gets its position on paper.
        const QPointF at = painter()->transform().map(p);
        texts.push_back({item.text(), toMm(at.x()), toMm(at.y()), item.font()});
    }
    Type type() const override { return QPaintEngine::User; }

    // Kept in drawing order. Tests that need the n-th occurrence of a repeated string rely on this
    // order.
    std::vector<DrawnText> texts;
};

// An A4 page at 300 dpi that records what is painted on it.
class RecordingPage : public QPaintDevice
{
public:
    // paintEngine is const but must return a usable engine, which is why m_engine is mutable.
    QPaintEngine *paintEngine() const override { return &m_engine; }
    const std::vector<DrawnText> &texts() const { return m_engine.texts; }

    // Linear scan that returns the first text equal to the whole string, or null. Partial matches
    // do not count, so "2" does not find "23".
    const DrawnText *find(const QString &text) const
    {
        for (const DrawnText &t : m_engine.texts) {
            if (t.text == text)
                return &t;
        }
        return nullptr;
    }
    // Every drawn string in order. It is joined into a failure message when an expected text is
    // missing.
    QStringList all() const
    {
        QStringList list;
        for (const DrawnText &t : m_engine.texts)
            list << t.text;
        return list;
    }

protected:
    // Pixel sizes truncate: 210 / 25.4 × 300 ≈ 2480.3 gives 2480 px wide, and 297 mm gives 3507 px
    // high.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return int(210.0 / 25.4 * kDpi);
        case PdmHeight: return int(297.0 / 25.4 * kDpi);
        case PdmWidthMM: return 210;
        case PdmHeightMM: return 297;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return kDpi;
        case PdmDevicePixelRatio: return 1;
        // A ratio of 1 expressed in the scaled form Qt expects for this metric.
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        }
        // Any metric the switch does not name reads as 0.
        return 0;
    }

private:
    mutable RecordingEngine m_engine;
};

// Paints one page of the report onto a recording page.
void paint(const ReportRenderer &renderer, int page, RecordingPage *out)
{
    // The painter begins on construction and ends when it goes out of scope, after paintPage has
    // drawn into the recording engine.
    QPainter p(out);
    renderer.paintPage(p, page);
}

// Uses accented Czech text, so every lookup below also checks that non-ASCII strings reach the
// engine unchanged.
ReportPerson person()
{
    ReportPerson p;
    p.kod = 12;
    p.nazev = QStringLiteral("Šťastná Eva");
    p.ulice = QStringLiteral("Lázeňská 3");
    p.mesto = QStringLiteral("Luhačovice");
    p.psc = QStringLiteral("76326");
    p.mobil = QStringLiteral("777 123 456");
    return p;
}

// March 2011 with a missing departure: what the computation leaves for such a month.
MonthlyResult marchWithWarning(int lines = 3)
{
    MonthlyResult r;
    r.MESIC = 3;
    r.Rok = 2011;
    r.hasCalendar = true;
    r.calendarName = QStringLiteral("Březen 2011");
    r.PRACOVNICH_DNU = 23;
    r.hasRecords = true;
    for (int i = 0; i < lines; ++i) {
        DetailLine l;
        l.POL = i + 1;
        l.DATA1 = QStringLiteral("PŘÍCHOD: Úterý 01/03/2011 07:0%1").arg(i % 10);
        // Only the second line (POL 2) carries the warning; detailLines and textOutput expect it
        // there and nowhere else.
        if (i == 1)
            l.DATA2 = QStringLiteral("POZOR - chybí odchod !!!");
        r.lines.push_back(l);
    }
    r.VYSLEDEK_SKUT = QStringLiteral("7:55");
    r.VYSLEDEK_DOV = QStringLiteral("8:00");
    r.VYSLEDEK_NEM = QStringLiteral("0:00");
    r.VYSLEDEK_PROP = QStringLiteral("1:30");
    r.VYSLEDEK_CELKEM = QStringLiteral("15:55");
    // The two final results share the same text, so footerWithTotalsAndStamp cannot use find and
    // counts them by scanning instead.
    r.KONECNY_VYSLEDEK = QStringLiteral("CHYBA !!!");
    r.VYSLEDEK_PRESC = QStringLiteral("-168:05");
    r.VYSLEDEK_PRESC_ROK = QStringLiteral("CHYBA !!!");
    r.VYSLEDEK_RANNI = QStringLiteral("7:55");
    r.VYSLEDEK_ODPO = QStringLiteral("0:00");
    r.VYSLEDEK_NOCNI = QStringLiteral("0:00");
    r.VYSLEDEK_RANNI_V = QStringLiteral("0:00");
    r.VYSLEDEK_ODPO_V = QStringLiteral("0:00");
    r.VYSLEDEK_NOCNI_V = QStringLiteral("0:00");
    return r;
}

// The footer stamp: it shows as "1.4.2011" and "8:05". The seconds are not printed.
const QDateTime kStamp(QDate(2011, 4, 1), QTime(8, 5, 30));

// The number of pages of a PDF file, from its page objects.
int pdfPages(const QByteArray &pdf)
{
    // The negative lookahead rejects "/Pages", the page-tree node, so only the leaf page objects
    // count. The pattern is static so it is compiled once.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    // fromLatin1 maps each byte to one character, so binary stream data cannot break the
    // conversion before counting.
    return int(QString::fromLatin1(pdf).count(page));
}

} // namespace

// The report on paper: where its heading, lines and footer land, the pages they take, the
// text output, and a real PDF file.
class TstReportRenderer : public QObject
{
    Q_OBJECT

private slots:
    void headingOnTheFirstPage();
    void detailLines();
    void footerWithTotalsAndStamp();
    void pages_data();
    void pages();
    void headingFirstFooterLast();
    void longTextsAreCutAlike();
    void addressStaysInsideItsBox_data();
    void addressStaysInsideItsBox();
    void textOutput();
    void pdfFile();
};

void TstReportRenderer::headingOnTheFirstPage()
{
    const ReportRenderer renderer(person(), marchWithWarning(), kStamp);
    RecordingPage page;
    paint(renderer, 0, &page);

    const DrawnText *title = page.find(QStringLiteral("Přehled docházky za rok 2011 měsíc"));
    // On failure, the message lists every drawn string separated by "|".
    QVERIFY2(title, qPrintable(page.all().join(u'|')));
    // At 98, 3 of the printing area, which starts 6 mm from the paper's edges; the baseline
    // lies under the top of the text.
    QVERIFY(qAbs(title->x - 104.0) < 0.3);
    // The area starts at 6 mm and the title's top is 3 mm into it. The baseline therefore falls a
    // little below 9 mm.
    QVERIFY(title->y > 9.0 && title->y < 13.0);
    QVERIFY(title->font.bold());

    const DrawnText *name = page.find(QStringLiteral("Březen 2011"));
    QVERIFY(name);
    // 6 mm margin plus 153 mm in the area gives 159 mm on paper, on the same baseline as the
    // title.
    QVERIFY(qAbs(name->x - 159.0) < 0.3);
    QVERIFY(qAbs(name->y - title->y) < 0.01);

    const DrawnText *days = page.find(QStringLiteral("Pracovních dnů:"));
    QVERIFY(days);
    QVERIFY(qAbs(days->x - 104.0) < 0.3);
    const DrawnText *count = page.find(QStringLiteral("23"));
    QVERIFY(count);
    // 121..127 in the area is 127..133 on paper. Right alignment puts the start of "23" somewhere
    // inside that range.
    QVERIFY(count->x > 127.0 && count->x < 133.0);   // right-aligned in 121..127 of the area

    const DrawnText *who = page.find(QStringLiteral("Šťastná Eva"));
    QVERIFY(who);
    // 6 + 3 = 9 mm. The postcode sits at 6 + 42 = 48 mm.
    QVERIFY(qAbs(who->x - 9.0) < 0.3);
    QVERIFY(page.find(QStringLiteral("Lázeňská 3")));
    QVERIFY(page.find(QStringLiteral("Luhačovice")));
    const DrawnText *psc = page.find(QStringLiteral("76326"));
    QVERIFY(psc && qAbs(psc->x - 48.0) < 0.3);
    QVERIFY(page.find(QStringLiteral("Tel.:")));
    QVERIFY(page.find(QStringLiteral("777 123 456")));
    QVERIFY(page.find(QStringLiteral("č.:")));
    QVERIFY(page.find(QStringLiteral("Popis akce:")));
}

void TstReportRenderer::detailLines()
{
    const ReportRenderer renderer(person(), marchWithWarning(), kStamp);
    RecordingPage page;
    paint(renderer, 0, &page);

    const DrawnText *warning = page.find(QStringLiteral("POZOR - chybí odchod !!!"));
    QVERIFY(warning);
    // 6 + 86 = 92 mm on paper.
    QVERIFY(qAbs(warning->x - 92.0) < 0.3);
    // The second line: heading 28 mm, then 5 mm a line, its text 1 mm under the line's top.
    const double lineTop = 6.0 + 28.0 + 5.0 + 1.0;
    QVERIFY(warning->y > lineTop && warning->y < lineTop + 4.0);

    const DrawnText *data1 = page.find(QStringLiteral("PŘÍCHOD: Úterý 01/03/2011 07:01"));
    QVERIFY(data1);
    // The first column: 6 + 8 = 14 mm, on the same baseline as the warning.
    QVERIFY(qAbs(data1->x - 14.0) < 0.3);
    QVERIFY(qAbs(data1->y - warning->y) < 0.01);

    // The first text that is exactly "2": the second line's number, not the 23 working days.
    const DrawnText *pol = page.find(QStringLiteral("2"));
    QVERIFY(pol);
    QVERIFY(pol->x > 7.0 && pol->x < 13.0);   // right-aligned in 1..7 of the area
    QVERIFY(qAbs(pol->y - warning->y) < 0.01);
}

void TstReportRenderer::footerWithTotalsAndStamp()
{
    const ReportRenderer renderer(person(), marchWithWarning(), kStamp);
    // Three lines and the footer fit on one page (see pages_data).
    QCOMPARE(renderer.pageCount(), 1);
    RecordingPage page;
    paint(renderer, 0, &page);
    // The footer follows the 28 mm heading and three 5 mm lines: 6 + 28 + 15 = 49 mm on paper.
    const double footerTop = 6.0 + 28.0 + 3 * 5.0;

    // Both final results read "CHYBA !!!", in their boxes.
    std::vector<const DrawnText *> errors;
    // Collected in drawing order. The first match is the result after payment; the second is the
    // final result.
    for (const DrawnText &t : page.texts()) {
        if (t.text == QStringLiteral("CHYBA !!!"))
            errors.push_back(&t);
    }
    QCOMPARE(errors.size(), size_t(2));
    QVERIFY(qAbs(errors[0]->x - 130.0) < 0.3);   // " Výsledek po proplacení" at 124, 39
    QVERIFY(errors[0]->y > footerTop + 39 && errors[0]->y < footerTop + 44);
    QVERIFY(qAbs(errors[1]->x - 129.0) < 0.3);   // " Konečný výsledek " at 123, 53
    QVERIFY(errors[1]->y > footerTop + 53 && errors[1]->y < footerTop + 59);
    // The final result is drawn at 12 pt and the result after payment at 10 pt. The order of the
    // two checks does not matter.
    QCOMPARE(errors[1]->font.pointSize(), 12);
    QCOMPARE(errors[0]->font.pointSize(), 10);

    // The captions are looked up with their padding spaces, exactly as they are drawn.
    for (const char *caption : {" Odpracováno hodin ", " Dovolená ", " Nemoc ", " Celkem odpracováno za měsíc ",
                                " Stav hodin tento měsíc ", " Celkem proplaceno hodin ", " Výsledek po proplacení",
                                " Konečný výsledek "})
        QVERIFY2(page.find(QString::fromUtf8(caption)), caption);
    const DrawnText *worked = page.find(QStringLiteral("15:55"));
    // The monthly total is drawn at 130 mm. The hours balance further right is at 171 mm.
    QVERIFY(worked && qAbs(worked->x - 130.0) < 0.3);
    const DrawnText *balance = page.find(QStringLiteral("-168:05"));
    QVERIFY(balance && qAbs(balance->x - 171.0) < 0.3);

    for (const char *label : {"Ranní směna:", "Odpolední směnna:", "Noční směnna:"})
        QVERIFY2(page.find(QString::fromUtf8(label)), label);

    const DrawnText *date = page.find(QStringLiteral("1.4.2011"));
    QVERIFY(date);
    QVERIFY(qAbs(date->x - 15.0) < 0.3);
    // The date in the stamp lies 66..70 mm below the footer's top, at 6 + 9 = 15 mm across.
    QVERIFY(date->y > footerTop + 66 && date->y < footerTop + 70);
    QVERIFY(page.find(QStringLiteral("Date:")));
    QVERIFY(page.find(QStringLiteral("Time:")));
    const DrawnText *time = page.find(QStringLiteral("8:05"));
    QVERIFY(time && qAbs(time->x - 47.0) < 0.3);
    const DrawnText *number = page.find(QStringLiteral("Page 1"));
    // The page number is drawn at 178 mm and appears only with the footer.
    QVERIFY(number && qAbs(number->x - 178.0) < 0.3);
}

void TstReportRenderer::pages_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("footerPage");
    QTest::addColumn<double>("footerTop");

    // The first page holds the heading and 41 lines; the others 46 lines; the footer needs 70 mm.
    QTest::newRow("no line") << 0 << 1 << 0 << 28.0;
    // 27 lines end at 28 + 27 × 5 = 163 mm, where the footer starts. With 28 lines the footer
    // would start at 168, too low for its 70 mm, so it opens page 2 at 0.
    QTest::newRow("27 lines and the footer fit") << 27 << 1 << 0 << 163.0;
    QTest::newRow("28 lines push the footer over") << 28 << 2 << 1 << 0.0;
    QTest::newRow("41 lines fill the first page") << 41 << 2 << 1 << 0.0;
    QTest::newRow("42nd line on the second page") << 42 << 2 << 1 << 5.0;
    // 87 = 41 + 46, so pages 1 and 2 are full and the footer stands alone at the top of page 3.
    QTest::newRow("87 lines fill two pages") << 87 << 3 << 2 << 0.0;
}

void TstReportRenderer::pages()
{
    QFETCH(int, lines);
    QFETCH(int, pages);
    QFETCH(int, footerPage);
    QFETCH(double, footerTop);

    const ReportRenderer renderer(person(), marchWithWarning(lines), kStamp);
    QCOMPARE(renderer.pageCount(), pages);
    // The layout as bands: each band has a kind, a page and a top in millimetres within the
    // printing area.
    const auto &bands = renderer.bands();
    QCOMPARE(bands.front().kind, ReportRenderer::Band::Heading);
    QCOMPARE(bands.back().kind, ReportRenderer::Band::Footer);
    QCOMPARE(bands.back().page, footerPage);
    // QCOMPARE on doubles compares fuzzily, so the tops need only match to rounding.
    QCOMPARE(bands.back().top, footerTop);
    // No band may run past the area. A detail band is 5 mm tall; the heading and footer are
    // checked only by their top.
    for (const auto &band : bands)
        QVERIFY(band.top + (band.kind == ReportRenderer::Band::Detail ? 5.0 : 0.0)
                <= ReportRenderer::AreaHeightMm);
}

void TstReportRenderer::headingFirstFooterLast()
{
    // 60 lines: 41 on page 1, and 19 on page 2 (95 mm), which leaves room for the 70 mm footer.
    const ReportRenderer renderer(person(), marchWithWarning(60), kStamp);
    QCOMPARE(renderer.pageCount(), 2);
    RecordingPage first, second;
    paint(renderer, 0, &first);
    paint(renderer, 1, &second);

    const QString title = QStringLiteral("Přehled docházky za rok 2011 měsíc");
    QVERIFY(first.find(title));
    QVERIFY(!second.find(title));
    QVERIFY(!first.find(QStringLiteral(" Konečný výsledek ")));
    // The page number is part of the footer, so page 1 of a two-page report has none.
    QVERIFY(!first.find(QStringLiteral("Page 1")));
    QVERIFY(second.find(QStringLiteral(" Konečný výsledek ")));
    QVERIFY(second.find(QStringLiteral("Page 2")));
    // Line 42 is the first of the second page, at its top.
    const DrawnText *line42 = second.find(QStringLiteral("42"));
    QVERIFY(line42);
    QVERIFY(line42->y > 7.0 && line42->y < 11.0);
    QVERIFY(first.find(QStringLiteral("41")));
    QVERIFY(!first.find(QStringLiteral("42")));
}

void TstReportRenderer::longTextsAreCutAlike()
{
    // DATA1 of 60 characters and DATA2 of 30 characters. The renderer keeps 48 and 25 of them, on
    // paper and in the text lines alike.
    MonthlyResult r = marchWithWarning(1);
    const QString long1 = QString(60, QLatin1Char('a'));
    const QString long2 = QString(30, QLatin1Char('b'));
    r.lines[0].DATA1 = long1;
    r.lines[0].DATA2 = long2;
    const ReportRenderer renderer(person(), r, kStamp);
    RecordingPage page;
    paint(renderer, 0, &page);
    QVERIFY(page.find(long1.left(48)));
    QVERIFY(page.find(long2.left(25)));
    // A text line is its number, DATA1 and DATA2 separated by tabs.
    QVERIFY(renderer.textLines().contains(QStringLiteral("1\t") + long1.left(48) + u'\t' + long2.left(25)));
}

void TstReportRenderer::addressStaysInsideItsBox_data()
{
    QTest::addColumn<QString>("nazev");
    QTest::addColumn<QString>("ulice");
    QTest::addColumn<QString>("mesto");
    QTest::addColumn<QString>("mobil");

    const ReportPerson p = person();
    QTest::newRow("as it comes") << p.nazev << p.ulice << p.mesto << p.mobil;
    QTest::newRow("a name of 52 characters")
        << QStringLiteral("Marie Terezie Dvořáková-Šťastná z Lázní Bělohradských") << p.ulice << p.mesto << p.mobil;
    QTest::newRow("a street of 45 characters")
        << p.nazev << QStringLiteral("Nábřeží Kapitána Jaroše a Bratří Čapků 1234/56") << p.mesto << p.mobil;
    QTest::newRow("a town of 30 characters")
        << p.nazev << p.ulice << QStringLiteral("Brandýs nad Labem-Stará Boleslav") << p.mobil;
    QTest::newRow("a mobile of 20 characters") << p.nazev << p.ulice << p.mesto << QStringLiteral("+420 777 123 456 789");
    // Capital W is a wide letter, so each field at these lengths has to be shrunk or cut by width,
    // not by character count.
    QTest::newRow("wide letters") << QString(52, QLatin1Char('W')) << QString(45, QLatin1Char('W'))
                                  << QString(30, QLatin1Char('W')) << QString(20, QLatin1Char('W'));
}

void TstReportRenderer::addressStaysInsideItsBox()
{
    QFETCH(QString, nazev);
    QFETCH(QString, ulice);
    QFETCH(QString, mesto);
    QFETCH(QString, mobil);
    ReportPerson p = person();
    p.nazev = nazev;
    p.ulice = ulice;
    p.mesto = mesto;
    p.mobil = mobil;
    const ReportRenderer renderer(p, marchWithWarning(), kStamp);
    RecordingPage page;
    paint(renderer, 0, &page);

    // The box lies at 2..54 mm of the printing area, which starts 6 mm from the paper's edge; the
    // postcode at 42 mm.
    const double boxLeft = 6 + 2, boxRight = 6 + 54, pscLeft = 6 + 42;
    const DrawnText *psc = page.find(p.psc);
    QVERIFY(psc);
    QVERIFY(qAbs(psc->x - pscLeft) < 0.3);
    int inBox = 0;
    for (const DrawnText &t : page.texts()) {
        // The address box's lines: from 7 to 27 mm of the paper, left of the box's right edge.
        if (t.y < 7 || t.y > 27 || t.x > boxRight)
            continue;
        ++inBox;
        // Measured with the drawn font on the recording page, so the advance is in 300 dpi pixels
        // before toMm converts it.
        const double right = t.x + toMm(QFontMetricsF(t.font, &page).horizontalAdvance(t.text));
        QVERIFY2(t.x >= boxLeft && right <= boxRight, qPrintable(t.text));
        // The town stops before the postcode.
        if (qAbs(t.y - psc->y) < 0.01 && t.x < pscLeft - 1)
            QVERIFY2(right <= pscLeft, qPrintable(t.text));
    }
    // Name, street, town, postcode, "Tel.:" and the mobile: each is there, shrunk or cut.
    QCOMPARE(inBox, 6);
    for (const QString &value : {nazev, ulice, mesto, mobil}) {
        bool shown = false;
        for (const DrawnText &t : page.texts())
            shown = shown || t.text == value || (t.text.endsWith(QChar(0x2026)) && value.startsWith(t.text.chopped(1)));
        QVERIFY2(shown, qPrintable(value));
    }
}

void TstReportRenderer::textOutput()
{
    const ReportRenderer renderer(person(), marchWithWarning(), kStamp);
    // The heading, then each detail line (an empty DATA2 leaves a trailing tab), then the footer
    // captions without their padding spaces, then the three shift rows with two values each.
    const QStringList expected{
        QStringLiteral("Přehled docházky za rok 2011 měsíc\tBřezen 2011"),
        QStringLiteral("Pracovních dnů:\t23"),
        QStringLiteral("1\tPŘÍCHOD: Úterý 01/03/2011 07:00\t"),
        QStringLiteral("2\tPŘÍCHOD: Úterý 01/03/2011 07:01\tPOZOR - chybí odchod !!!"),
        QStringLiteral("3\tPŘÍCHOD: Úterý 01/03/2011 07:02\t"),
        QStringLiteral("Odpracováno hodin\t7:55"),
        QStringLiteral("Dovolená\t8:00"),
        QStringLiteral("Nemoc\t0:00"),
        QStringLiteral("Celkem odpracováno za měsíc\t15:55"),
        QStringLiteral("Stav hodin tento měsíc\t-168:05"),
        QStringLiteral("Celkem proplaceno hodin\t1:30"),
        QStringLiteral("Výsledek po proplacení\tCHYBA !!!"),
        QStringLiteral("Konečný výsledek\tCHYBA !!!"),
        QStringLiteral("Ranní směna:\t7:55\t0:00"),
        QStringLiteral("Odpolední směnna:\t0:00\t0:00"),
        QStringLiteral("Noční směnna:\t0:00\t0:00"),
    };
    QCOMPARE(renderer.textLines(), expected);
}

void TstReportRenderer::pdfFile()
{
    ScratchDir dir;
    // 60 lines take two pages and 3 lines take one (see pages_data).
    const ReportRenderer longer(person(), marchWithWarning(60), kStamp);
    const ReportRenderer shorter(person(), marchWithWarning(3), kStamp);

    const QString one = dir.file(QStringLiteral("one.pdf"));
    QString error;
    QVERIFY2(ReportRenderer::writePdf(one, {&longer}, &error), qPrintable(error));
    QFile file(one);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    // More than 1000 bytes rules out a file holding only a header and trailer.
    QVERIFY(pdf.size() > 1000);
    QVERIFY(pdf.startsWith("%PDF-"));
    // Trimmed because a line end may follow the final marker.
    QVERIFY(pdf.trimmed().endsWith("%%EOF"));
    QCOMPARE(pdfPages(pdf), 2);

    // Two reports: each starts on a page of its own.
    const QString two = dir.file(QStringLiteral("two.pdf"));
    QVERIFY(ReportRenderer::writePdf(two, {&longer, &shorter}, &error));
    QFile file2(two);
    QVERIFY(file2.open(QIODevice::ReadOnly));
    // The two-page report plus the one-page report gives 3 pages, with no page shared between
    // reports.
    QCOMPARE(pdfPages(file2.readAll()), 3);

    // A file that cannot be written is an error, not a crash.
    QVERIFY(!ReportRenderer::writePdf(dir.file(QStringLiteral("no/such/dir/x.pdf")), {&shorter}, &error));
    // On failure, writePdf returns false and also fills the error text.
    QVERIFY(!error.isEmpty());
}

// QTEST_MAIN creates a GUI application, which the font metrics and painting need.
QTEST_MAIN(TstReportRenderer)
#include "tst_reportrenderer.moc"
