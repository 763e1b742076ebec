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
