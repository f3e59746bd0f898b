#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A database of the test cluster for one test program: a fresh copy of the
// schema with the given fixture files of tests/data loaded, dropped at the end.
// While it lives, the data source to_VEKS of this process leads to it.
class TestDatabase
{
public:
    explicit TestDatabase(const QString& name, const QStringList& fixtures = {});
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // Drops the database and makes it anew: the known state for a test class.
    bool reset(const QStringList& fixtures);
    bool isReady() const { return m_ready; }
    QString name() const { return m_name; }
    QString error() const { return m_error; }

    // What the settings file names to reach this database: the data source.
    QString connectionString() const { return QStringLiteral("to_VEKS"); }

    // Runs SQL as the database owner; the first column of the first row, or
    // an empty text. Fixtures and checks only: the program never does this.
    QString scalar(const QString& sql);
    // Every row, its columns joined by '|'; empty when the query failed.
    QStringList rows(const QString& sql);
    bool execute(const QString& sql);
    // Runs SQL in a psql process with only the rights of the rack's control
    // system (the role veks_rack), as the rack would.
    bool executeAsRack(const QString& sql);
    // Runs a file of psql commands with psql variables as the owner.
    bool executeFile(const QString& path, const QStringList& variables = {});

private:
    bool run(const QString& program, const QStringList& arguments, QString* output = nullptr,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    bool pointDataSourceHere();

    QString m_name;
    bool m_ready = false;
    QString m_error;
    QTemporaryDir m_odbcDir;
};
