#include "plainbrowsewindow.h"

#include "browsemodel.h"
#include "datacontext.h"
#include "images.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

PlainBrowseWindow::PlainBrowseWindow(const QString &procedure, DataContext &context, TableId table, Design design,
                                     QWidget *parent)
    : ProcedureWindow(procedure, context, Request::None, parent)
    , m_table(table)
    , m_form(std::move(design.form))
{
    setWindowTitle(design.title);
    setWindowIcon(Images::icon(Images::Program));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    if (design.blueWallpaper)
        setWallpaper(Images::loginWallpaper);  // "back_blue.jpg", the wallpaper the login has too

    m_sheet = new QTabWidget(this);
    m_sheet->setObjectName(QStringLiteral("sheet"));
    auto *page = new QWidget;
    m_sheet->addTab(page, design.tabCaption);

    m_list = new BrowseList(context, table, page);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setColumns(std::move(design.columns));
    m_list->setOrders({BrowseOrder::byKey(design.key)});
    m_list->setStatusTip(design.statusText);
    m_list->view()->setStatusTip(design.statusText);

    m_buttons = RecordButtons(m_list, page, [this](Request request) { runForm(request); });
    for (QPushButton *b : m_buttons.all())
        b->setFixedSize(duX(45), duY(14));
    m_close = new QPushButton(Images::icon(Images::Storno), QStringLiteral("&CZavřít"), this);
    m_close->setObjectName(QStringLiteral("close"));
    m_close->setToolTip(QStringLiteral("Zavře okno"));
    m_close->setFixedSize(duX(45), duY(14));

    // The list fills the tab; the record buttons sit under its right end, the close button
    // under the sheet at the right.
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(duX(4), duY(4), duX(4), duY(4));
    pageLayout->setSpacing(duY(3));
    pageLayout->addWidget(m_list, 1);
    auto *recordButtons = new QHBoxLayout;
    recordButtons->setSpacing(duX(2));
    recordButtons->addStretch(1);
    for (QPushButton *b : m_buttons.all())
        recordButtons->addWidget(b);
    pageLayout->addLayout(recordButtons);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(duX(4), duY(4), duX(4), duY(4));
    layout->setSpacing(duY(3));
    layout->addWidget(m_sheet, 1);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(m_close);
    layout->addLayout(closeRow);

    connect(m_close, &QPushButton::clicked, this, [this] { placedWindow()->close(); });
    connect(m_list, &BrowseList::readFailed, this, [this] { finish(Response::Cancelled); });

    // The record buttons lie on the sheet's page: after them the Tab key goes to its tab.
    setTabOrder({m_list, insertButton(), changeButton(), deleteButton(), m_sheet, m_close});

    setDesignedSize(design.widthDu, design.heightDu, true);
}

PlainBrowseWindow::~PlainBrowseWindow() = default;

void PlainBrowseWindow::runForm(Request request)
{
    if (isFinished() || hasRunningChild())
        return;
    if (request != Request::Insert && !m_list->hasCurrent())
        return;
    m_list->runForm(this, request, m_form, [this](Response) { m_list->setFocus(); });
}

void PlainBrowseWindow::openTables()
{
    context().relation(m_table).open();
}

void PlainBrowseWindow::closeTables()
{
    context().relation(m_table).close();
}

bool PlainBrowseWindow::prepareWindow()
{
    // A table that cannot be used has been reported by its file manager: the window stays shut.
    if (!context().file(m_table).use())
        return false;
    m_list->fill();
    if (m_list->model()->hasFailed())
        return false;  // "Chyba při čtení databáze" was shown: the window closes
    listFilled();
    m_list->setFocus();
    return true;
}

