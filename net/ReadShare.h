// SPDX-License-Identifier: GPL-3.0-or-later
// The fair share of the server that each sending host gets: how fast its lines are read.
#pragma once

#include <QHash>
#include <QObject>
#include <memory>

class HeldReads;

// How much of the server one host may have relayed: lines (reads) and bytes per second, each
// with a burst it may spend at once. 0 bounds nothing.
struct ShareRule
{
    int linesPerSecond = 0;
    int burstLines = 0;
    qint64 bytesPerSecond = 0;
    qint64 burstBytes = 0;

    bool bounded() const { return linesPerSecond > 0 || bytesPerSecond > 0; }
};

// The share of one host: two buckets that refill at the rule's rates up to its bursts. A read
// goes ahead while a whole line is left and the bytes are not in debt; it takes what is pending
// (a line is never cut) and is charged afterwards, so a long paste runs into debt that later
// reads wait off. Times are milliseconds of a steady clock, given by the caller.
class ReadShare : public std::enable_shared_from_this<ReadShare>
{
public:
    explicit ReadShare(const ShareRule &rule = {}, qint64 nowMs = 0);
    ~ReadShare();
    ReadShare(const ReadShare &) = delete;
    ReadShare &operator=(const ReadShare &) = delete;

    // A new rule starts with full buckets: switching the share on never punishes the past.
    void setRule(const ShareRule &rule, qint64 nowMs);
    // One read of this many bytes has been taken.
    void charge(qint64 bytes, qint64 nowMs);
    // How long the next read has to wait; 0 when it may go ahead now.
    qint64 waitMs(qint64 nowMs) const;
    // How many bytes the next read may take without running into debt; the caller reads at
    // least a small chunk, so a share that waits for bytes never waits for ever.
    qint64 bytesAllowed(qint64 nowMs) const;
    // Both buckets are full again: the share is no different from a new one.
    bool rested(qint64 nowMs) const;
    // The host's connections that wait for the share, resumed in turn by one timer; made when
    // the first one is held. Only for a share made with make_shared.
    HeldReads &held();

private:
    void refill(qint64 nowMs);
    double linesAt(qint64 nowMs) const;
    double bytesAt(qint64 nowMs) const;

    ShareRule FRule;
    double FLines = 0;
    double FBytes = 0;
    qint64 FUpdatedMs = 0;
    std::unique_ptr<HeldReads> FHeld;
};

// The shares of the hosts that send to the server, one per host address, whichever port (TCP or
// the web port) their connections use: a host cannot win a larger share by opening more
// connections. A share outlives its host's connections until it is rested, so leaving and
// coming back does not refill it.
class ShareTable : public QObject
{
    Q_OBJECT

public:
    explicit ShareTable(QObject *parent = nullptr);

    // The rule for every host, those listed now included.
    void setRule(const ShareRule &rule);
    const ShareRule &rule() const { return FRule; }
    // The share of the host at this address (network byte order).
    std::shared_ptr<ReadShare> forHost(quint32 address);

    // The steady clock the shares are read with, in milliseconds.
    static qint64 nowMs();

private:
    void forgetRested(qint64 nowMs);

    ShareRule FRule;
    QHash<quint32, std::shared_ptr<ReadShare>> FShares;
};
