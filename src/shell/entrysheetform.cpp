/*
 * Builds the form's window: one tab holding a prompt and a bound entry for each given entry, with
 * OK, Cancel and Help below it, all placed in dialog units through place(). Each entry is bound to
 * its field and made a history field. The tab order runs from the sheet through the entries to the
 * buttons. OK and Cancel call the form's accept and reject, and Help opens the topic named by the
 * procedure.
 */
#include "entrysheetform.h"

#include "fieldedit.h"
#include "helpwindow.h"
#include "images.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

EntrySheetForm::EntrySheetForm(const QString &procedure, DataContext &context, Request request, TableId table,
                               const QString &title, const QList<Entry> &entries, QWidget *parent)
    : RecordForm(procedure, context, request, table, parent)
{
    setWindowTitle(title);
    setWindowIcon(Images::icon(Images::Program));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setDesignedSize(163, 98, false);

    auto *sheet = new QTabWidget(this);
    auto *page = new QWidget;
    sheet->addTab(page, QStringLiteral("&1) General"));
    place(sheet, 4, 4, 155, 72);

    QList<QWidget *> order{sheet};
    for (const Entry &e : entries) {
        // The row is the count of entries already made, so each row sits 13 dialog units below the
        // one before. For example, the third entry (row 2) has its label at y 30 and its edit at y
        // 28.
        const int row = int(m_entries.size());
        auto *label = new QLabel(e.prompt, page);
        place(label, 6, 4 + row * 13, 54, 10);
        auto *edit = new FieldEdit(e.picture, page);
        place(edit, 64, 2 + row * 13, e.widthDu, 12);
        label->setBuddy(edit);
        bind(edit, e.field);
        setHistoryField(edit);
        order.append(edit);
        m_entries.append(edit);
    }

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_ok->setToolTip(QStringLiteral("Accept data and close the window"));
    m_ok->setDefault(true);
    place(m_ok, 55, 80, 33, 14);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setToolTip(QStringLiteral("Cancel operation"));
    place(m_cancel, 91, 80, 33, 14);
    m_help = new QPushButton(QStringLiteral("&Help"), this);
    m_help->setObjectName(QStringLiteral("help"));
    m_help->setToolTip(QStringLiteral("See Help Window"));
    place(m_help, 127, 80, 32, 14);
    connect(m_ok, &QPushButton::clicked, this, &RecordForm::accept);
    connect(m_cancel, &QPushButton::clicked, this, &RecordForm::reject);
    // The procedure is captured by value because the constructor's argument is a reference that
    // does not outlive the call.
    connect(m_help, &QPushButton::clicked, this, [this, procedure] { HelpWindow::showTopic(procedure, this); });

    setTabOrder(order + QList<QWidget *>{m_ok, m_cancel, m_help});
}
