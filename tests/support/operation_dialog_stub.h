#pragma once

#include "ui/pick_targets.h"

#include <QDialog>

// Stands in for an operation dialog on the receiving side of the pickers: it
// keeps what it was handed.
class OperationDialogStub final : public QDialog, public ui::SealTypeReceiver, public ui::WagonReceiver
{
    Q_OBJECT
public:
    using QDialog::QDialog;

    void receiveSealType(const ui::PickedSealType& sealType) override { sealTypes.append(sealType); }
    void receiveWagon(const ui::PickedWagon& wagon) override { wagons.append(wagon); }

    QList<ui::PickedSealType> sealTypes;
    QList<ui::PickedWagon> wagons;
};
