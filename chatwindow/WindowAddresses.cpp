// SPDX-License-Identifier: GPL-3.0-or-later
// TFoChat, addresses: endpoint texts in the current role's form and the box of the host's own.
#include "chatwindow/ParlaneU.h"
#include "protocol/EndpointText.h"
#include "protocol/LocalAddresses.h"
#include "server/ChatServer.h"

#include <QComboBox>

QString TFoChat::LocalEndpointText(const SocketEndpoints &socket) const
{
    return localEndpointText(socket, showPorts());
}

QString TFoChat::RemoteEndpointText(const SocketEndpoints &socket) const
{
    return remoteEndpointText(socket, showPorts());
}

bool TFoChat::showPorts() const
{
    return RoleSettings().ShowPorts[FServerMode];
}

bool TFoChat::FillLocalAddresses()
{
    QStringList addresses;
    GetLocalAddresses(addresses);
    CoBxIPs->clear();
    CoBxIPs->addItems(addresses);
    if (CoBxIPs->count() > 0)
        CoBxIPs->setCurrentIndex(0);
    // The server names the browsers' page at the addresses the box lists.
    FServer->setLocalAddresses(localAddressTexts());
    return CoBxIPs->count() > 0;
}

QStringList TFoChat::localAddressTexts() const
{
    QStringList addresses;
    for (int i = 0; i < CoBxIPs->count(); ++i)
        addresses.append(CoBxIPs->itemText(i));
    return addresses;
}

QStringList TFoChat::webPageAddressTexts() const
{
    return FServer->webPageAddressTexts();
}
