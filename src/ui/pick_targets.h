#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace ui {

// What a list in picker mode hands to the dialog that asked for a row.
struct PickedSealType
{
    qint32 id = 0;
    QString name;
};

struct PickedWagonType
{
    QString code;
    qint32 id = 0;
    double empty = 0;
    double loadWeight = 0;
    double maxWeight = 0;
    double volume = 0;
    double loadVolume = 0;
    double size = 0;
};

struct PickedWagon
{
    qint32 id = 0;
    QString number;
    QString typeCode;
    double loadVolume = 0;
    double loadWeight = 0;
};

// The receiving side of each picker, implemented by the dialogs.
class SealTypeReceiver
{
public:
    virtual ~SealTypeReceiver() = default;
    virtual void receiveSealType(const PickedSealType& sealType) = 0;
};

class WagonTypeReceiver
{
public:
    virtual ~WagonTypeReceiver() = default;
    virtual void receiveWagonType(const PickedWagonType& wagonType) = 0;
};

class WagonReceiver
{
public:
    virtual ~WagonReceiver() = default;
    virtual void receiveWagon(const PickedWagon& wagon) = 0;
};

// The dialogs a pick can be meant for.
enum class PickTarget {
    CreateOperation,
    EditOperation,
    WagonDialog,
};

// The dialogs that are open to receive picks. A dialog names itself here when
// it opens; a pick meant for a dialog that is not open finds no receiver and
// writes nothing.
class PickTargets
{
public:
    void setTarget(PickTarget target, QWidget* dialog) { m_dialogs.insert(target, dialog); }

    template <class Receiver> Receiver* receiver(PickTarget target) const
    {
        QWidget* dialog = m_dialogs.value(target).data();
        if (!dialog || !dialog->isVisible())
            return nullptr;
        return dynamic_cast<Receiver*>(dialog);
    }

private:
    QHash<PickTarget, QPointer<QWidget>> m_dialogs;
};

} // namespace ui
