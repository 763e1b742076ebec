// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: a server's connection list of fake connections that record what they are sent.
#pragma once

#include "net/SocketPeer.h"
#include "protocol/ServerRelay.h"

#include <QList>
#include <memory>
#include <vector>

// A connection that records what is sent on it; a closed one sends nothing and names no peer.
struct FakePeer : SocketPeer
{
    FakePeer(QString remoteAddress, int port, QString localAddress = "10.0.0.1")
        : local(std::move(localAddress)), remote(std::move(remoteAddress)), remotePortNumber(port)
    {}
    QString local, remote;
    int remotePortNumber;
    bool isConnected = true;
    QList<QByteArray> received;

    QString localAddress() const override { return local; }
    int localPort() const override { return 1024; }
    QString remoteAddress() const override { return isConnected ? remote : QString(); }
    int remotePort() const override { return isConnected ? remotePortNumber : 0; }
    bool connected() const override { return isConnected; }
    void sendText(const QByteArray &bytes) override
    {
        if (isConnected && !bytes.isEmpty())
            received.append(bytes);
    }
    void close() override { isConnected = false; }
};

// The server's list; an entry set to null has been discarded.
struct FakeList : PeerList
{
    std::vector<std::unique_ptr<FakePeer>> owned;
    QList<FakePeer *> entries;

    FakePeer &add(const QString &remote, int port, const QString &local = "10.0.0.1")
    {
        owned.push_back(std::make_unique<FakePeer>(remote, port, local));
        entries.append(owned.back().get());
        return *owned.back();
    }
    int count() const override { return int(entries.size()); }
    SocketPeer *peer(int index) const override { return entries.at(index); }
};
