#pragma once

#include "filemanager.h"

#include <vector>

// The relation manager of one table in one window context: opens the table together with its
// related tables and changes or deletes its current record under the rules of the relations
// (cascade on change; restrict or clear on delete), in one transaction over every file
// involved, which records every row it changed in the audit of operator changes. A failure at
// any point leaves every table and the audit as they were.
class RelationManager
{
public:
    RelationManager(DataContext &context, TableId table);

    FileManager &file() const;
    TableId table() const { return m_table; }

    // Opens or closes the table and the tables related to it (parents and children).
    void open();
    void close();

    // The relations in which this table is the parent.
    std::vector<RelationDef> childRelations() const;

    StoreResult update();  // the file manager's buffer over its record as read
    StoreResult remove();  // the record as read; a restrict rule refuses with RestrictDelete

    // The wait for the locks of every file involved when a transaction starts, in ms.
    static constexpr int transactionWaitMs = 2000;

private:
    // A relation rule's change of the children that carry `oldValue`, with an audit entry for
    // every row it changed.
    StoreResult replaceRecorded(TableId child, int field, const QVariant &oldValue, const QVariant &newValue,
                                std::vector<AuditEntry> *made);

    DataContext &m_context;
    TableId m_table;
};

// The result of a deletion refused by a restrict rule (reported as "Smazání záznamu").
bool isRestrictRefusal(const StoreResult &result);
