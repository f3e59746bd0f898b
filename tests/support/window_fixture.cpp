/*
 * setUp() makes what lasts for the whole test class, startTest() what each test gets anew. The
 * order is setUp(), startTest(), finishTest(), as the pointers are empty before.
 */
#include "window_fixture.h"

#include "app/program_windows.h"

WindowFixture::WindowFixture(QString name, QStringList fixtures)
    : m_name(std::move(name))
    , m_fixtures(std::move(fixtures))
{
}

QString WindowFixture::setUp()
{
    m_db = std::make_unique<TestDatabase>(m_name);
    m_folder = std::make_unique<WorkFolder>();
    return m_db->isReady() ? QString() : m_db->error();
}

QString WindowFixture::startTest(const QString& login)
{
    if (!m_db->reset(m_fixtures))
        return m_db->error();
    m_test = std::make_unique<TestContext>();
    app::registerProgramWindows(m_test->context);
    return logIn(login);
}

QString WindowFixture::logIn(const QString& login)
{
    return startSession(*m_test, *m_db, login);
}

void WindowFixture::finishTest()
{
    // Windows go first, because they may still use the context that is destroyed next.
    closeAllWindows();
    m_test.reset();
}
