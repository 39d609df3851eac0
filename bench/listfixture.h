#pragma once
// The servers every launcher-list benchmark fills its list with: names, groups and hosts of the shapes
// operators use, Chinese shown names, a tenth disabled.
#include "launcherlist/serverinfo.h"

namespace vorn::bench {

inline void addServers(TServerInfo &info, int count)
{
    for (int i = 0; i < count; ++i) {
        TServerItem *s = info.serverList()->add();
        s->setName(QStringLiteral("电信%1区").arg(i));
        s->setGroupName(QStringLiteral("电信%1").arg(i / 100));
        s->setServerName(QStringLiteral("Server%1").arg(i));
        s->setShownName(QStringLiteral("传奇%1区【火爆开启】").arg(i));
        s->setHost(QStringLiteral("s%1.game.example.com").arg(i));
        s->setPort(7000 + i % 100);
        s->setKey(QStringLiteral("k%1").arg(i * 7919));
        s->setImageIndex(i % 5);
        s->setEnable(i % 10 != 0);
        s->setSrvid(QString::number(100000 + i));
        s->setState(i % 5);
    }
}

} // namespace vorn::bench
