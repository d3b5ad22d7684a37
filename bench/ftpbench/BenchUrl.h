#pragma once
#include <QByteArray>
#include <QString>

// An "ftp://user:pass@host:port/path" address split into what the FTP client
// needs. User, password and path are percent-decoded to raw bytes, since
// remote names need not be UTF-8.
struct TBenchUrl {
    QString Host;
    quint16 Port = 21;
    QByteArray User = "anonymous";
    QByteArray Password;
    QByteArray Path = "/";

    // Raises Exception for anything but an ftp address with a host.
    static TBenchUrl Parse(const QString& text);

    // The folder part of Path without a trailing "/" ("/" for the root), and
    // the last name ("" when Path ends in "/").
    QByteArray Directory() const;
    QByteArray FileName() const;
};
