/*
 * Keeps a fixed table of help topics and shows one of them in a small non-modal dialog. Each topic
 * has a name, a UTF-8 title and a UTF-8 text. The static lookups hasText, helpText and helpTitle
 * all go through findTopic. For a name missing from the table, the lookups give a generic title
 * and a text that quotes the name. showTopic brings forward a visible help dialog of the same
 * topic among the owner's direct children, or else creates one. The dialog deletes itself when
 * closed.
 */
#include "helpwindow.h"

#include "images.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The pointers refer to static literals and are turned into QString only when a title or text is
// asked for.
struct Topic {
    const char *name;
    const char *title;  // UTF-8
    const char *text;   // UTF-8; an empty line starts a paragraph
};

// findTopic scans this array in order and stops at the first name that matches, so an entry whose
// name repeats an earlier one could never be shown.
const Topic topics[] = {
    {"UpdateSETINGS", "Nápověda – Hranice směn",
     "Záznam s číslem (id) 1 určuje, do které směny patří práce podle času příchodu. Ostatní "
     "záznamy program nepoužívá.\n\n"
     "• ranni do – nejpozdější příchod, který ještě patří do ranní směny;\n"
     "• odpoledni do – nejpozdější příchod, který ještě patří do odpolední směny;\n"
     "• nocni do – začátek ranní směny: ranní příchody před tímto časem patří do noční směny.\n\n"
     "Časy se zadávají jako hodiny a minuty. Příchod přesně v čas „ranni do“ patří ještě do ranní "
     "směny a přesně v čas „odpoledni do“ ještě do odpolední směny; příchod přesně v čas „nocni "
     "do“ už patří do ranní směny. Například s hranicemi nocni do 4:00, ranni do 12:00 a "
     "odpoledni do 20:00 je příchod ve 3:59 noční, ve 4:00 a ve 12:00 ranní, ve 12:01 a ve 20:00 "
     "odpolední a ve 20:01 noční. Čas 0:00 znamená totéž co nezadaný čas.\n\n"
     "Číslo záznamu se zadává ručně a nesmí se opakovat. Změna hranic se projeví až při příštím "
     "spuštění programu."},
    {"Updategcu_alarm", "Nápověda – Alarmové výstupy",
     "Každý záznam určuje jednotku GCU a její výstup, který slouží jako alarmový výstup.\n\n"
     "• id – číslo záznamu; nový záznam dostane další volné číslo, které lze přepsat, ale nesmí "
     "se opakovat;\n"
     "• verze gcu – verze jednotky (1 nebo 2);\n"
     "• cislo gcu – číslo jednotky, jak je uvedeno v nastavení GCU;\n"
     "• alarm vystup – číslo výstupu jednotky, na který je alarm připojen.\n\n"
     "Hodnoty se ukládají tak, jak jsou zapsány; program je nekontroluje ani nehledá jednotku "
     "v nastavení GCU."},
};

// Compares the whole name exactly and case-sensitively with each entry in turn. Returns a pointer
// into the static array, which stays valid for the program's life, or null when no name matches.
const Topic *findTopic(const QString &topic)
{
    for (const Topic &t : topics)
        if (topic == QLatin1String(t.name))
            return &t;
    return nullptr;
}

} // namespace

// True only for topics in the table, so a caller can tell a real topic from the fallback text that
// helpText gives for any name.
bool HelpWindow::hasText(const QString &topic)
{
    return findTopic(topic) != nullptr;
}

QString HelpWindow::helpText(const QString &topic)
{
    if (const Topic *t = findTopic(topic))
        return QString::fromUtf8(t->text);
    // The fallback quotes the asked-for topic through arg, so a missing topic still shows which
    // window asked for it.
    return QStringLiteral("K tomuto oknu (%1) zatím není nápověda k dispozici.").arg(topic);
}

QString HelpWindow::helpTitle(const QString &topic)
{
    if (const Topic *t = findTopic(topic))
        return QString::fromUtf8(t->title);
    return QStringLiteral("Nápověda");
}

// Builds the dialog for one topic; helpTitle and helpText fill it, so an unknown topic still gets
// a usable window.
HelpWindow::HelpWindow(const QString &topic, QWidget *owner)
    : QDialog(owner)
    , m_topic(topic)
{
    // Closing destroys the dialog, so a pointer returned by showTopic must not be kept past the
    // close.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("help_") + topic);
    setWindowTitle(helpTitle(topic));
    setWindowIcon(Images::icon(Images::Program));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    // Non-modal, so the window being explained stays usable while the help is open.
    setModal(false);

    m_text = new QLabel(helpText(topic), this);
    m_text->setWordWrap(true);
    // The text can be selected and copied with the mouse but not edited.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // About sixty average characters a line: short enough to read at a glance.
    m_text->setFixedWidth(fontMetrics().averageCharWidth() * 60);

    auto *buttons = new QDialogButtonBox(this);
    // The button is given the reject role, so clicking it emits rejected, which the connect below
    // routes to QDialog::reject.
    QPushButton *close = buttons->addButton(QStringLiteral("Zavřít"), QDialogButtonBox::RejectRole);
    close->setIcon(Images::icon(Images::Storno));
    // Default button, so Enter also closes the help.
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    // The dialog takes its layout's size hint and cannot be resized; with the label's width fixed,
    // the wrapped text decides the height.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Returns the dialog shown for the topic; with a null owner it always creates a new top-level
// dialog, since there are no children to search.
HelpWindow *HelpWindow::showTopic(const QString &topic, QWidget *owner)
{
    HelpWindow *window = nullptr;
    if (owner) {
        // Only direct children are searched, matching the constructor, which parents each dialog
        // straight to the owner; hidden ones are passed over, and if several match the last one
        // found is used.
        for (HelpWindow *open : owner->findChildren<HelpWindow *>(Qt::FindDirectChildrenOnly))
            if (open->topic() == topic && !open->isHidden())
                window = open;
    }
    if (!window)
        window = new HelpWindow(topic, owner);
    // show, raise and activate together bring a reused dialog that lies behind other windows to
    // the front with focus.
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
