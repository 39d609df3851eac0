#pragma once
// Program-wide settings of the download sources: the hosts of the picture album and of the 360 cloud
// disk's download service, and the limits every transfer runs under. Each can be replaced through an
// environment variable, read at every use, so that tests and operators can point the tools elsewhere.
#include <QString>

namespace vorn::sources {

// Base address (scheme and host, optionally a port) of the picture album service (VORN_ALBUM_HOST).
QString albumHost();
// Base address of the 360 cloud disk's download-information service (VORN_360_HOST).
QString yunpan360Host();

struct TransferLimits {
    long connectSeconds = 15; // a connection that is not up by then fails
    long stallSeconds = 30;   // less than stallBytesPerSecond for this long fails
    long stallBytesPerSecond = 1;
    // A transfer still running after this many seconds fails, however fast it goes: nothing waits for ever.
    long deadlineSeconds = 4 * 3600;
    // Once a transfer has run for stallSeconds, fewer bytes than this per second on average since its start
    // fail it: a server that trickles a few bytes a second never trips the stall rule, but is given up.
    qint64 minAverageBytesPerSecond = 1024;
    qint64 maxFileBytes = qint64(4) << 30; // a download beyond this size is refused while it arrives
    qint64 maxPageBytes = qint64(4) << 20; // a scanned web page beyond this size is refused
    int maxRedirects = 5;
};

// The limits in force: the defaults above, overridden by VORN_DOWNLOAD_CONNECT_SECONDS,
// VORN_DOWNLOAD_STALL_SECONDS, VORN_DOWNLOAD_DEADLINE_SECONDS, VORN_DOWNLOAD_MIN_RATE (bytes per second;
// 0 turns the rule off) and VORN_DOWNLOAD_MAX_BYTES (decimal numbers; others are ignored).
TransferLimits transferLimits();

// Where the download tools put files they always remove (the pictures of an album): this process's own
// temporary folder when one exists (platform/processtempfolder.h), so that a killed run leaves nothing in
// the system's temporary folder, else that folder.
QString scratchFolder();

// The configured values that the environment variables override (empty or 0: the default).
void setAlbumHost(const QString &host);
void setYunpan360Host(const QString &host);
void setMaxFileBytes(qint64 bytes);

} // namespace vorn::sources
