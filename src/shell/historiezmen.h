#pragma once

#include "procedurewindow.h"
#include "store.h"

#include <QAbstractTableModel>
#include <vector>

class QComboBox;
class QDateEdit;
class QPushButton;
class QTableView;

// The entries of the audit of operator changes that a query selects, newest first, read a
// page at a time as the view scrolls on: opening costs one page however long the audit is.
class AuditModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit AuditModel(Store &store, QObject *parent = nullptr);

    // Reads the first page of what `query` selects (its position and limit aside). False with
    // the store's reason when the audit could not be read.
    bool setQuery(const AuditQuery &query, QString *error = nullptr);
    AuditQuery query() const { return m_query; }
    const AuditEntry &entry(int row) const { return m_entries[size_t(row)]; }

    static constexpr int PageSize = 200;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    bool readPage(std::vector<AuditEntry> *page, QString *error);

    Store &m_store;
    AuditQuery m_query;
    std::vector<AuditEntry> m_entries;
    bool m_atEnd = true;
};

// "Historie změn": the audit of operator changes, read only, narrowed by table, by operator
// and by period, newest first; "Export" writes what it shows to a CSV file.
class HistorieZmen : public ProcedureWindow
{
    Q_OBJECT

public:
    explicit HistorieZmen(DataContext &context, QWidget *parent = nullptr);

    QTableView *list() const { return m_list; }
    AuditModel *model() const { return m_model; }
    QComboBox *tableFilter() const { return m_table; }
    QComboBox *operatorFilter() const { return m_operator; }
    QDateEdit *fromDate() const { return m_from; }
    QDateEdit *toDate() const { return m_to; }
    QPushButton *exportButton() const { return m_export; }

    // Writes what the list shows to `path` (the export button asks for it with a file dialog).
    bool exportTo(const QString &path, QString *error, qint64 *written = nullptr);
    // Where the file dialog goes, for tests; by default a save dialog.
    using AskPath = std::function<QString(QWidget *parent)>;
    static void setAskPath(AskPath ask);

protected:
    void openTables() override;
    void closeTables() override;
    bool prepareWindow() override;

private:
    void fillOperators();
    void refill();
    void exportShown();

    AuditModel *m_model = nullptr;
    QTableView *m_list = nullptr;
    QComboBox *m_table = nullptr;
    QComboBox *m_operator = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_close = nullptr;
};

ProcedureWindow *startHistorieZmen(DataContext &context);
