#pragma once
// The start-up log: one line appended to "talvkpro.log" in the shared data
// folder per log object. The file is open only while that line is written,
// so other writers are never locked out. With an empty folder, or a file that
// cannot be opened or is no regular file (a pipe is never waited on),
// writing does nothing.

#include <QFile>
#include <QString>

#include <initializer_list>
#include <variant>

class CTVQLogFile {
public:
    using Argument = std::variant<long long, QString>;

    static constexpr const char* kFileName = "talvkpro.log";

    // Opens folder + "talvkpro.log" for appending, creating it when missing.
    explicit CTVQLogFile(const QString& folder);
    ~CTVQLogFile();
    CTVQLogFile(const CTVQLogFile&) = delete;
    CTVQLogFile& operator=(const CTVQLogFile&) = delete;

    bool IsBad() const { return !m_file.isOpen(); }

    // Walks the type codes: "d" writes the next argument as a decimal number,
    // "s" as text; any other character is written as itself.
    void Log(const QString& types, std::initializer_list<Argument> arguments);

    // One message as one line: a log on the folder writes it and closes.
    static void WriteLine(const QString& folder, const QString& message);

private:
    QFile m_file;
};
