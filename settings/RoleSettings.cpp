// SPDX-License-Identifier: GPL-3.0-or-later
// RoleIndex and the per-role settings tables kept for the whole run.
#include "settings/RoleSettings.h"

RoleSettingsTables &RoleSettings()
{
    static RoleSettingsTables tables;
    return tables;
}

void resetRoleSettings()
{
    RoleSettings() = RoleSettingsTables();
}
