#include "recordform.h"

#include "boundcontrol.h"
#include "datacontext.h"
#include "errorreporter.h"
#include "fieldlimits.h"
#include "filemanager.h"
#include "relationmanager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

bool isHistoryKey(QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    return key->key() == Qt::Key_H && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// Whether the Tab key may reach `w` in `form`, with the tab page that holds it brought forward.
bool reachableByTab(const QWidget *form, const QWidget *w)
{
    if (!w->isEnabled() || (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || w->focusProxy())
        return false;
    for (const QWidget *x = w; x && x != form; x = x->parentWidget()) {
        // A page that is not in front is hidden by its sheet; anything else hidden stays out.
        const bool page = qobject_cast<const QStackedWidget *>(x->parentWidget()) != nullptr;
        if (x->isHidden() && !page)
            return false;
    }
    return true;
}

// A focus change by which the user leaves an entry for another place in the form; not the
// window losing the focus to another one, a message box or a menu.
bool leavesForAnotherField(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    default:
        return false;
    }
}

// A label's text as a prompt: "&id:" is "id", "Casova platnost:" is "Casova platnost".
QString promptText(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

// Clears a flag when the scope ends, however it ends.
struct Busy {
    explicit Busy(bool &flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~Busy() { m_flag = false; }
    bool &m_flag;
};

} // namespace

RecordForm::RecordForm(const QString &procedure, DataContext &context, Request request, TableId table,
                       QWidget *parent)
    : ProcedureWindow(procedure, context, request, parent)
    , m_table(table)
{
}

RecordForm::~RecordForm() = default;

FileManager &RecordForm::file() const
{
    return context().file(m_table);
}

RelationManager &RecordForm::relation() const
{
    return context().relation(m_table);
}

Record &RecordForm::record() const
{
    return file().record();
}

bool RecordForm::isViewOnly() const
{
    return request() == Request::View;
}

QString RecordForm::titleFor(Request request)
{
    switch (request) {
    case Request::View:
        return QStringLiteral("Zobrazení úlohy");
    case Request::Insert:
        return QStringLiteral("Přidání úlohy");
    case Request::Change:
        return QStringLiteral("Změna úlohy");
    default:
        return QString();
    }
}

void RecordForm::bind(BoundControl *control, int field)
{
    Q_ASSERT(control && field >= 0 && field < int(tableDef(m_table).fields.size()));
    control->fitToField(tableDef(m_table).fields[size_t(field)]);
    control->focusTarget()->installEventFilter(this);
    m_bindings.push_back({control, field});
}

void RecordForm::setHistoryField(BoundControl *control)
{
    for (Binding &b : m_bindings) {
        if (b.control == control) {
            b.history = true;
            control->focusTarget()->installEventFilter(this);
            return;
        }
    }
    Q_ASSERT_X(false, "RecordForm::setHistoryField", "the control is not bound");
}

BoundControl *RecordForm::firstField() const
{
    if (m_firstField)
        return m_firstField;
    for (const Binding &b : m_bindings)
        if (!b.control->isDisplayOnly())
            return b.control;
    return nullptr;
}

BoundControl *RecordForm::controlFor(int field) const
{
    for (const Binding &b : m_bindings)
        if (b.field == field)
            return b.control;
    return nullptr;
}

QString RecordForm::promptOf(int field) const
{
    if (BoundControl *c = controlFor(field)) {
        const QList<QLabel *> labels = findChildren<QLabel *>();
        for (const QLabel *label : labels) {
            if (label->buddy() && (label->buddy() == c->widget() || label->buddy() == c->focusTarget()))
                return promptText(label->text());
        }
        // A check box is its own prompt.
        if (const auto *box = qobject_cast<const QAbstractButton *>(c->widget()))
            return promptText(box->text());
    }
    return tableDef(m_table).qualifiedName(field);
}

const RecordForm::Binding *RecordForm::bindingOf(const QObject *focusTarget) const
{
    for (const Binding &b : m_bindings)
        if (b.control->focusTarget() == focusTarget)
            return &b;
    return nullptr;
}

void RecordForm::openTables()
{
    relation().open();
}

void RecordForm::closeTables()
{
    relation().close();
}

bool RecordForm::prepareWindow()
{
    const QString title = titleFor(request());
    if (!title.isEmpty())
        setWindowTitle(title);
    if (request() == Request::Delete) {
        runDeletion();
        return false;
    }
    if (request() == Request::Insert && !file().primeRecord())
        return false;  // the user gave the numbering up: the form ends cancelled
    toScreen();
    if (isViewOnly())
        for (const Binding &b : m_bindings)
            b.control->setViewOnly(true);
    formOpened();
    focusFirstField();
    return true;
}

void RecordForm::toScreen()
{
    const Record &r = file().record();
    for (const Binding &b : m_bindings)
        b.control->setFieldValue(r.value(b.field));
}

bool RecordForm::screenInto(Record *record, const Binding **refused) const
{
    for (const Binding &b : m_bindings) {
        if (b.control->isDisplayOnly())
            continue;
        QVariant v;
        if (!b.control->fieldValue(&v)) {
            if (refused)
                *refused = &b;
            return false;
        }
        record->setValue(b.field, v);
    }
    return true;
}

bool RecordForm::toRecord()
{
    const Binding *refused = nullptr;
    if (screenInto(&file().record(), &refused))
        return true;
    return refuseValue(refused->field, refused->control->problem());
}

bool RecordForm::screenDiffersFromRead()
{
    Record onScreen = file().record();
    if (!screenInto(&onScreen, nullptr))
        return true;  // an unfinished input is a change too
    return !onScreen.sameValues(file().asRead());
}

void RecordForm::keyPressEvent(QKeyEvent *event)
{
    // Escape that no control took cancels the form; an open drop-down list or pop-up takes its
    // own Escape and only closes.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        reject();
        return;
    }
    ProcedureWindow::keyPressEvent(event);
}

bool RecordForm::focusNextPrevChild(bool next)
{
    // The form's Tab order runs through the pages of its sheet: the next control on a page that
    // is not in front brings that page forward, where Qt would pass it by.
    QWidget *from = focusWidget();
    if (!from || !isAncestorOf(from))
        return ProcedureWindow::focusNextPrevChild(next);
    for (QWidget *w = next ? from->nextInFocusChain() : from->previousInFocusChain(); w && w != from;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (isAncestorOf(w) && reachableByTab(this, w)) {
            focusField(w, next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return ProcedureWindow::focusNextPrevChild(next);
}

void RecordForm::focusField(QWidget *control, Qt::FocusReason reason)
{
    if (!control)
        return;
    // A field on a tab that is not in front: bring its tab forward first.
    QWidget *child = control;
    for (QWidget *p = control->parentWidget(); p && child != this; child = p, p = p->parentWidget()) {
        if (auto *stack = qobject_cast<QStackedWidget *>(p)) {
            if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
                tabs->setCurrentWidget(child);
            else
                stack->setCurrentWidget(child);
        }
    }
    control->setFocus(reason);
}

void RecordForm::focusFirstField()
{
    if (BoundControl *first = firstField())
        focusField(first->focusTarget());
}

bool RecordForm::refuseValue(int field, const QString &problem)
{
    MessageArgs args;
    args.file = QString::fromLatin1(tableDef(m_table).externalName);
    args.field = tableDef(m_table).qualifiedName(field);
    args.message = QStringLiteral("Pole „%1“: %2.").arg(promptOf(field), problem);
    reportMessage(MessageId::InvalidValue, args);
    // Back to the refused field, its text selected to be typed over. The field the user went
    // to meanwhile is left without being judged: only one refusal at a time.
    Busy refocusing(m_refocusing);
    if (BoundControl *c = controlFor(field)) {
        focusField(c->focusTarget());
        if (auto *edit = qobject_cast<QLineEdit *>(c->focusTarget()))
            edit->selectAll();
    } else {
        focusFirstField();
    }
    return false;
}

void RecordForm::checkLeftField(const QObject *entry, Qt::FocusReason reason)
{
    const Binding *left = bindingOf(entry);
    if (!left || left->control->isDisplayOnly() || isFinished() || m_saving || isViewOnly())
        return;
    QWidget *now = QApplication::focusWidget();
    if (!now || now == entry || !isAncestorOf(now))
        return;
    // A button clicked or pressed by its key does its own work with the values: the save
    // button takes them all and refuses what it cannot take, the cancel button gives them up.
    if (qobject_cast<QAbstractButton *>(now) && (reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason))
        return;
    const QString problem = left->control->problem();
    if (!problem.isEmpty())
        refuseValue(left->field, problem);
}

void RecordForm::accept()
{
    if (isFinished() || m_saving)
        return;
    Busy busy(m_saving);
    if (request() == Request::Delete) {
        runDeletion();
        return;
    }
    savePressed();
    if (isViewOnly()) {
        // A view writes nothing: the save button only closes it.
        toRecord();
        beforeSave();
        finish(Response::Cancelled);
        return;
    }
    if (!toRecord() || !validate())
        return;
    beforeSave();
    writeRecord();
}

bool RecordForm::writeRecord()
{
    FileManager &fm = file();
    const bool inserting = request() == Request::Insert;
    for (;;) {
        StoreResult r;
        if (inserting)
            r = fm.insert();
        else if (fm.changedSinceRead())
            r = relation().update();
        // else: nothing differs from the record as read, and nothing is written.
        if (r.ok()) {
            complete();
            return true;
        }
        if (r.status == StoreStatus::OutOfRange) {
            // The entries take only what their fields hold; this is a value the form set itself.
            const FieldDef &f = fm.def().fields[size_t(r.field)];
            return refuseValue(r.field, f.isText() ? QStringLiteral("obsahuje znak mimo českou znakovou sadu")
                                                   : QStringLiteral("povolené hodnoty jsou %1 až %2")
                                                         .arg(FieldLimits::minimum(f))
                                                         .arg(FieldLimits::maximum(f)));
        }
        reportFailure(r, fm.def(), true);
        if (!isUnknownFailure(r)) {
            // A notice: the form stays open with what the user typed. A record another station
            // changed is read again, so that saving once more writes over the current one.
            if (!inserting && (r.status == StoreStatus::Changed || r.status == StoreStatus::NotFound))
                fm.fetchRow(fm.asRead().rowId());
            focusFirstField();
            return false;
        }
        MessageArgs args;
        args.file = QString::fromLatin1(fm.def().externalName);
        args.errorText = r.text;
        if (askYes(MessageId::RetrySave, args))
            continue;
        if (inserting)
            focusFirstField();  // an insert form stays open
        else
            finish(Response::Cancelled);
        return false;
    }
}

FormWrites &FormWrites::notice()
{
    static FormWrites notice;
    return notice;
}

void RecordForm::complete()
{
    const Record &saved = file().record();
    m_savedRowId = saved.rowId();
    context().setHistory(procedure(), saved);
    emit FormWrites::notice().written(m_table);
    finish(Response::Completed);
}

void RecordForm::runDeletion()
{
    if (isFinished())
        return;
    if (!askYes(MessageId::ConfirmDelete)) {
        finish(Response::Cancelled);
        return;
    }
    FileManager &fm = file();
    MessageArgs args;
    args.file = QString::fromLatin1(fm.def().externalName);
    for (;;) {
        const StoreResult r = relation().remove();
        if (r.ok()) {
            emit FormWrites::notice().written(m_table);
            finish(Response::Completed);
            return;
        }
        if (isRestrictRefusal(r)) {
            reportMessage(MessageId::RestrictDelete, args);
            break;
        }
        reportFailure(r, fm.def(), false);
        if (!isUnknownFailure(r))
            break;
        args.errorText = r.text;
        if (!askYes(MessageId::RetryDelete, args))
            break;
    }
    finish(Response::Cancelled);
}

void RecordForm::reject()
{
    if (isFinished() || m_saving)
        return;
    placedWindow()->close();
}

bool RecordForm::canClose()
{
    if (isFinished())
        return true;
    const Request req = request();
    if (req != Request::View && req != Request::Delete && screenDiffersFromRead()
        && !askYes(MessageId::CancelChanges))
        return false;
    if (req == Request::Insert)
        file().abandonReservation();
    return true;
}

void RecordForm::recallHistory(const Binding &binding)
{
    if (isViewOnly() || binding.control->isDisplayOnly())
        return;
    const Record *history = context().history(procedure());
    if (!history || history->table() != m_table)
        return;
    binding.control->setFieldValue(history->value(binding.field));
}

bool RecordForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && !m_refocusing) {
        // Judged once the focus has arrived where it goes, outside the focus change.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (leavesForAnotherField(reason)) {
            QMetaObject::invokeMethod(
                this, [this, entry = QPointer<QObject>(watched), reason] {
                    if (entry)
                        checkLeftField(entry, reason);
                },
                Qt::QueuedConnection);
        }
    }
    if (isHistoryKey(event)) {
        for (const Binding &b : m_bindings) {
            if (b.history && b.control->focusTarget() == watched) {
                event->accept();
                if (event->type() == QEvent::KeyPress)
                    recallHistory(b);
                return true;
            }
        }
    }
    return ProcedureWindow::eventFilter(watched, event);
}
