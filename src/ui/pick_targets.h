#pragma once

#include "module1/module1.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace ui {

// What a list in picker mode hands to the dialog that asked for a row: the
// texts that go into the dialog's boxes, already in their prescribed form
// (identifiers as decimal text, figures as number text without blanks).
struct PickedSealType
{
    QString id;
    QString name;
};

struct PickedWagonType
{
    QString code;
    QString id;
    QString empty;
    QString loadWeight;
    QString maxWeight;
    QString volume;
    QString loadVolume;
    bool eightAxle = false;
};

struct PickedWagon
{
    QString id;
    QString number;
    QString typeCode;
    QString loadVolume;
    QString loadWeight;
};

struct PickedTank
{
    QString number;
    QString id;
};

struct PickedProduct
{
    QString name;
    QString id;
    QString density;
};

struct PickedCharge
{
    QString id;
    QString number;
    QString productName;
    QString tankNumber; // number text with its leading blank
    QString density15; // number text with its leading blank
};

struct PickedOrder
{
    QString id;
    QString number;
};

// Which tank of a charge a picked tank is for.
enum class TankSlot { First, Second };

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

class TankReceiver
{
public:
    virtual ~TankReceiver() = default;
    virtual void receiveTank(const PickedTank& tank, TankSlot slot) = 0;
};

class ProductReceiver
{
public:
    virtual ~ProductReceiver() = default;
    virtual void receiveProduct(const PickedProduct& product) = 0;
};

class ChargeReceiver
{
public:
    virtual ~ChargeReceiver() = default;
    virtual void receiveCharge(const PickedCharge& charge) = 0;
};

class OrderReceiver
{
public:
    virtual ~OrderReceiver() = default;
    virtual void receiveOrder(const PickedOrder& order) = 0;
};

// The dialogs a pick can be meant for.
enum class PickTarget {
    CreateOperation,
    EditOperation,
    WagonDialog,
    ChargeDialog,
};

// The operation dialog that a picker mode of the operations list names; none
// when the list browses.
inline std::optional<PickTarget> operationTarget(Module1::OperationPick mode)
{
    switch (mode) {
    case Module1::OperationPick::CreateDialog:
        return PickTarget::CreateOperation;
    case Module1::OperationPick::EditDialog:
        return PickTarget::EditOperation;
    case Module1::OperationPick::Unset:
    case Module1::OperationPick::Browse:
        break;
    }
    return std::nullopt;
}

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
