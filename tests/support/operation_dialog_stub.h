#pragma once

#include "ui/pick_targets.h"

#include <QDialog>

// Stands in for an operation dialog on the receiving side of the pickers: it
// keeps what it was handed.
class OperationDialogStub final : public QDialog,
                                  public ui::SealTypeReceiver,
                                  public ui::WagonReceiver,
                                  public ui::ChargeReceiver,
                                  public ui::OrderReceiver
{
    Q_OBJECT
public:
    using QDialog::QDialog;

    void receiveSealType(const ui::PickedSealType& sealType) override { sealTypes.append(sealType); }
    void receiveWagon(const ui::PickedWagon& wagon) override { wagons.append(wagon); }
    void receiveCharge(const ui::PickedCharge& charge) override { charges.append(charge); }
    void receiveOrder(const ui::PickedOrder& order) override { orders.append(order); }

    QList<ui::PickedSealType> sealTypes;
    QList<ui::PickedWagon> wagons;
    QList<ui::PickedCharge> charges;
    QList<ui::PickedOrder> orders;
};
