#pragma once

#include "catalogs/sealtype/form_ins_upd_sealtype.h"
#include "catalogs/sealtype/form_sealtype.h"
#include "gui_helpers.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

// What the programs that run beside a failover test script share: the
// files they meet the script through, in VEKS_FAILOVER_WORK, and the seal
// type being created when the script breaks a node.
namespace failover {

inline QString file(const QString& name)
{
    return QDir(qEnvironmentVariable("VEKS_FAILOVER_WORK")).filePath(name);
}

inline bool waitForFile(const QString& name, int ms)
{
    return QTest::qWaitFor([&] { return QFile::exists(file(name)); }, ms);
}

inline void tell(const QString& name)
{
    QFile(file(name)).open(QIODevice::WriteOnly);
}

// The create dialog of the seal types list, opened and filled in; nullptr,
// the test failed, when it did not open.
inline Form_Ins_Upd_SealType* sealTypeBeingCreated(
    TestContext& test, Form_SealType*& list, const QString& code, const QString& name)
{
    list = qobject_cast<Form_SealType*>(test.openers.open(ui::WindowKind::SealTypes));
    if (!list || !waitLoaded(list) || !click(list, QStringLiteral("BTN_Insert")))
        return nullptr;
    auto* dialog = openWindow<Form_Ins_Upd_SealType>();
    if (dialog) {
        typeInto(child<QLineEdit>(dialog, QStringLiteral("Txt_ST_CODE")), code);
        typeInto(child<QLineEdit>(dialog, QStringLiteral("Txt_ST_NAME")), name);
    }
    return dialog;
}

} // namespace failover
