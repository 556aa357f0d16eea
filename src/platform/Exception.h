#pragma once
// The base error class of the platform layer. Everything the platform raises (transport,
// XML, SOAP, files, the browser) derives from it and carries a message for the operator.

#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& Message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// A file that cannot be created, written or read.
class EFileError : public Exception {
public:
    using Exception::Exception;
};
