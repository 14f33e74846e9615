#pragma once

#include "procedurewindow.h"
#include "schema.h"

#include <vector>

class BoundControl;
class FileManager;
class Record;
class RelationManager;

// Tells the program's windows that a record form wrote its table: an insert or a change saved,
// a record deleted (with what its relations carried along). A window that keeps what it read
// of another table reads it again.
class FormWrites : public QObject
{
    Q_OBJECT

public:
    static FormWrites &notice();

signals:
    void written(TableId table);
};

// The base of the program's record forms (UpdateGCU_POK, UpdateLOG_POKOJE, UpdateCARDS,
// UpdateADR_DAT, UpdateKalendar, UpdateSETINGS, Updategcu_alarm): one record of one table,
// added, changed, viewed or deleted by the request it is made with.
//
// A form builds its controls in its constructor and binds them to fields; the base does the
// rest when the window opens: the title by the request ("Přidání úlohy", "Změna úlohy",
// "Zobrazení úlohy"; a delete keeps the designed title), priming a new record through the
// table's file manager (a given-up priming ends the form cancelled), the record to the screen
// (on change, view and delete the record the list left in the file manager's buffer), every
// control read-only for a view. A delete shows no window: it asks "Potvrzení vymazání" and
// deletes through the relation manager.
//
// Each control is kept to what its field holds (bind()). A value typed is taken whole or
// refused, never read as another one: when the user leaves an entry for another field of the
// form, and again when the save button takes the screen, a value the entry does not take is
// refused with "Chybná hodnota", which names the field by its prompt (the label whose buddy the
// control is) and says what the field takes ("Pole „Casova platnost“: povolené hodnoty jsou
// 0 až 255."); the field's tab comes forward and the focus stays in it, its text selected.
//
// accept() (the save button) takes the screen into the record and completes the request;
// reject() (the cancel button, Esc, the close box) asks "Změny nebudou uloženy!" when the
// screen differs from the record as read, and deletes the record reserved for an insert that
// is given up. Failures follow the program's rules: a notice (duplicate key, changed by
// another station) keeps the form open with the focus on its first field; a refused value
// keeps it open on that field; an unknown failure asks whether to try again. A completed insert or change leaves its record in the form's history copy, from
// which Ctrl+H fills a history field, and gives savedRowId().
class RecordForm : public ProcedureWindow
{
    Q_OBJECT

public:
    RecordForm(const QString &procedure, DataContext &context, Request request, TableId table,
               QWidget *parent = nullptr);
    ~RecordForm() override;

    TableId table() const { return m_table; }
    FileManager &file() const;
    RelationManager &relation() const;
    // The table's record buffer in this context: the record the form works on.
    Record &record() const;

    bool isViewOnly() const;

    // Binds `control` (owned by its widget parent, as usual) to `field` of the form's table and
    // keeps it to what the field holds. The first editable control bound is the form's first
    // field unless setFirstField() says otherwise. Its prompt is the label whose buddy it is.
    void bind(BoundControl *control, int field);
    // Ctrl+H in `control` puts the field's value of the history copy into it.
    void setHistoryField(BoundControl *control);
    void setFirstField(BoundControl *control) { m_firstField = control; }
    BoundControl *firstField() const;
    // The control bound to `field`, or nullptr.
    BoundControl *controlFor(int field) const;
    // The prompt of `field` on the form, as its messages name it: the text of the label whose
    // buddy its control is (a check box's own text), without the mnemonic and the colon
    // ("Casova platnost"); the field's name when the control has no prompt.
    QString promptOf(int field) const;

    // The row id of the record saved last (0 until an insert or change completed): the list
    // selects it.
    qint64 savedRowId() const { return m_savedRowId; }

    // The window title for a request; empty for a deletion, which keeps the designed title.
    static QString titleFor(Request request);

public slots:
    void accept();
    void reject();

protected:
    // Checks of the form's own, after the screen went into the record and before it is
    // written (not in a view). To refuse, report the message, set the focus (focusField(), or
    // refuseValue()) and return false: the form stays open.
    virtual bool validate() { return true; }
    // Work of the form at every press of the save button (not for a deletion), before anything
    // on the screen is checked: in a view too, and also when a value typed is refused or the
    // write that follows fails (the card and person forms raise the change signal here).
    virtual void savePressed() {}
    // Work of the form before the record is written, after the screen went into the record and
    // passed the form's checks (in a view too, where nothing is written).
    virtual void beforeSave() {}
    // The record is on the screen and the window is about to show (not for a deletion).
    virtual void formOpened() {}

    // Record -> every bound control, and the screen -> the record buffer. toRecord() stops at a
    // control whose input is not a value its field takes, refuses it (refuseValue()) and
    // returns false.
    void toScreen();
    bool toRecord();

    // Puts the focus on `control`, bringing its tab forward.
    void focusField(QWidget *control, Qt::FocusReason reason = Qt::OtherFocusReason);
    void focusFirstField();
    // Reports "Chybná hodnota": "Pole „<prompt>“: <problem>." for `field`, and puts the focus
    // on its control, its tab in front and its text selected; returns false. `problem` says
    // what the field takes, without the final full stop ("měsíc musí být od 1 do 12").
    bool refuseValue(int field, const QString &problem);

    void openTables() override;
    void closeTables() override;
    bool prepareWindow() override;
    bool canClose() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Binding {
        BoundControl *control;
        int field;
        bool history = false;
    };

    const Binding *bindingOf(const QObject *focusTarget) const;
    // The user left `entry` for `now` (reason `reason`): refuses what it holds when it is no
    // value its field takes.
    void checkLeftField(const QObject *entry, Qt::FocusReason reason);
    void runDeletion();
    bool writeRecord();
    bool screenDiffersFromRead();
    bool screenInto(Record *record, const Binding **refused) const;
    void recallHistory(const Binding &binding);
    void complete();

    TableId m_table;
    std::vector<Binding> m_bindings;
    BoundControl *m_firstField = nullptr;
    qint64 m_savedRowId = 0;
    bool m_saving = false;
    bool m_refocusing = false;  // the focus goes back to a refused field: leave nothing to check
};
