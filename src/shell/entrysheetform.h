#pragma once

#include "recordform.h"

#include <QList>

class FieldEdit;
class QPushButton;

// A record form of a few numbered entries on one sheet "&1) General", with "&OK", "&Cancel" and
// "&Help" under it (UpdateSETINGS, Updategcu_alarm). Each entry has its prompt on the left, is
// bound to its field and answers Ctrl+H; the tab order runs from the sheet through the entries
// to the three buttons. "&Help" opens the help topic named after the form's procedure.
class EntrySheetForm : public RecordForm
{
    Q_OBJECT

public:
    struct Entry {
        QString prompt;
        int field;
        QString picture;
        int widthDu; // the entry's width in dialog units
    };

    EntrySheetForm(const QString &procedure, DataContext &context, Request request, TableId table,
                   const QString &title, const QList<Entry> &entries, QWidget *parent = nullptr);

    // The entry made from the i-th of the constructor's entries.
    FieldEdit *entry(int i) const { return m_entries.at(i); }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *helpButton() const { return m_help; }

private:
    QList<FieldEdit *> m_entries;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_help = nullptr;
};
