// SPDX-License-Identifier: MIT
#pragma once
// The detail under "Error : Port konnte nicht geöffnet werden": the port's
// name with the system's reason, and a hint for the causes a Linux user meets
// most (no permission, a port held by another program, a Windows name).

#include <QString>

QString openFailureDetail(const QString &portName, const QString &reason);
