#include "app/TVQLogFile.h"

#include "platform/InputFile.h"

#include <fcntl.h>
#include <unistd.h>

CTVQLogFile::CTVQLogFile(const QString& folder)
{
    if (folder.isEmpty())
        return;
    // The log is only ever appended to and is the user's own: a link planted
    // in its place is not followed, a new file is readable by the user alone,
    // and a pipe or device in its place is passed by, never waited on.
    const int fd = InputFile::OpenRegular(folder + QLatin1String(kFileName), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW,
                                          0600).fd;
    if (fd < 0)
        return;
    if (!m_file.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                     QFileDevice::AutoCloseHandle))
        ::close(fd);
}

CTVQLogFile::~CTVQLogFile() = default;

void CTVQLogFile::Log(const QString& types, std::initializer_list<Argument> arguments)
{
    if (IsBad())
        return;
    QString text;
    auto next = arguments.begin();
    for (const QChar code : types) {
        if ((code == QLatin1Char('d') || code == QLatin1Char('s')) && next != arguments.end()) {
            if (const auto* number = std::get_if<long long>(&*next))
                text += QString::number(*number);
            else
                text += std::get<QString>(*next);
            ++next;
        } else {
            text += code;
        }
    }
    m_file.write(text.toLatin1());
}

void CTVQLogFile::WriteLine(const QString& folder, const QString& message)
{
    CTVQLogFile log(folder);
    log.Log(QStringLiteral("s"), {message});
}
