/*
 * Keeps one database for a run of catalog window tests and gives each test reset data and a new
 * context. setUp() must come first, as startTest() resets the database it creates.
 */
#include "catalog_fixture.h"

#include "catalogs/catalog_windows.h"

CatalogFixture::CatalogFixture(QString name, QStringList fixtures)
    : m_name(std::move(name))
    , m_fixtures(std::move(fixtures))
{
}

QString CatalogFixture::setUp()
{
    m_db = std::make_unique<TestDatabase>(m_name);
    m_folder = std::make_unique<WorkFolder>();
    return m_db->isReady() ? QString() : m_db->error();
}

QString CatalogFixture::startTest(const QString& login)
{
    if (!m_db->reset(m_fixtures))
        return m_db->error();
    m_test = std::make_unique<TestContext>();
    catalogs::registerCatalogWindows(m_test->context);
    startSession(*m_db, login);
    return {};
}

void CatalogFixture::finishTest()
{
    // Windows go first, while the context they were opened with still exists.
    closeAllWindows();
    m_test.reset();
}
