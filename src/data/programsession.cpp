/*
 * Runs the program's start and end around the main frame for one data directory. start() must come
 * first: it loads the settings file into the globals, creates the data context that openMain(),
 * closeMain() and loadShiftBoundaries() work on, and switches the drag setting off, keeping its
 * old state in m_dragWasOn for finish(). m_tablesOpen pairs openMain() with closeMain(), and
 * finish() writes the globals back before restoring the drag setting.
 */
#include "programsession.h"

#include "errorreporter.h"
#include "globals.h"
#include "pgstore.h"

ProgramSession::ProgramSession(QString directory, Platform &platform)
    : m_dir(std::move(directory))
    , m_platform(platform)
    , m_settings(std::make_unique<SettingsFile>(SettingsFile::pathIn(m_dir)))
{
}

ProgramSession::~ProgramSession() = default;

void ProgramSession::start()
{
    // The file is loaded before fetchGlobals so that the globals take the values it holds.
    m_settings->load();
    GLO::fetchGlobals(*m_settings);
    m_context = std::make_unique<DataContext>(m_dir);
    m_platform.registerSessionEndHandlers();
    m_dragWasOn = switchOffDragFullWindows(m_platform);
}

void ProgramSession::openMain()
{
    // Only an empty data source is replaced; a value read from the settings file stands.
    if (GLO::DataSource.get().isEmpty())
        GLO::DataSource.set(QStringLiteral("TARVO"));
    // The unit table comes with its related log; then the shift boundaries and the status record.
    for (TableId t : {TableId::GCU_POK, TableId::SETINGS, TableId::STATE}) {
        if (t == TableId::GCU_POK)
            m_context->relation(t).open();
        else
            m_context->file(t).open();
        m_context->file(t).use();
    }
    m_context->file(TableId::LOG_POKOJE).use();
    m_tablesOpen = true;
}

void ProgramSession::loadShiftBoundaries()
{
    ::loadShiftBoundaries(*m_context);
}

void ProgramSession::closeMain()
{
    // Without a prior openMain(), or on a second call, nothing is closed, so closeMain() can
    // always be called at the end.
    if (!m_tablesOpen)
        return;
    m_context->relation(TableId::GCU_POK).close();
    m_context->file(TableId::SETINGS).close();
    m_context->file(TableId::STATE).close();
    m_tablesOpen = false;
}

bool ProgramSession::finish(QString *error)
{
    GLO::updateGlobals(*m_settings);
    m_settings->writeEndMarker();
    QString reason;
    const bool saved = m_settings->save(&reason);
    if (!saved) {
        MessageArgs args;
        args.file = m_settings->path();
        args.errorText = reason;
        reportMessage(MessageId::SettingsNotSaved, args);
        if (error)
            *error = reason;
    }
    // The drag setting is restored whether or not the save succeeded.
    restoreDragFullWindows(m_platform, m_dragWasOn);
    return saved;
}

void loadShiftBoundaries(DataContext &context)
{
    FileManager &fm = context.file(TableId::SETINGS);
    fm.open();
    // Without a record 1 the buffer stays cleared and the boundaries become empty times.
    if (!fm.fetch(SET::PRIMARY, {1}))
        fm.record().clear();
    // The arguments go in the order NOCNI_DO, RANNI_DO, ODPOLEDNI_DO, not in field order.
    GLO::setShiftBoundaries(qint32(fm.record().integer(SET::NOCNI_DO)), qint32(fm.record().integer(SET::RANNI_DO)),
                            qint32(fm.record().integer(SET::ODPOLEDNI_DO)));
    fm.close();
}

QString serverOfStation(const QString &directory, QString *problem)
{
    SettingsFile ini(SettingsFile::pathIn(directory));
    ini.load();
    const QString server = ini.value(QStringLiteral("Store"), QStringLiteral("Server"));
    // `problem` is written here without a check, so callers must pass a valid pointer; an empty
    // server returns empty without touching it.
    if (!server.isEmpty() && PgStore::namesPassword(server)) {
        *problem = QStringLiteral("%1 names the server with its password: keep the password in libpq's password "
                                  "file (.pgpass) or service file instead")
                       .arg(ini.path());
        return QString();
    }
    return server;
}
