#pragma once
// The sizes a benchmark takes as options ("--owners N"), each with its default and its bounds,
// so that the same program measures the registers' ceiling and a small case.

#include <QCommandLineParser>

#include <algorithm>
#include <climits>
#include <vector>

struct SizeOption {
    const char* name;
    int defaultValue;
    int least = 0;
    int most = INT_MAX;
};

class SizeOptions {
public:
    // Adds the options to the parser, which may carry options of its own besides.
    SizeOptions(QCommandLineParser& parser, std::vector<SizeOption> options)
        : m_parser(parser)
        , m_options(std::move(options))
    {
        for (const SizeOption& o : m_options)
            parser.addOption(QCommandLineOption(QString::fromLatin1(o.name), QString::fromLatin1(o.name),
                QStringLiteral("N"), QString::number(o.defaultValue)));
    }

    // The size given, or its default, within its bounds; after the parser has processed.
    int value(const char* name) const
    {
        const auto o = std::find_if(m_options.begin(), m_options.end(),
            [name](const SizeOption& option) { return qstrcmp(option.name, name) == 0; });
        if (o == m_options.end())
            return 0;
        return std::clamp(m_parser.value(QString::fromLatin1(name)).toInt(), o->least, o->most);
    }

private:
    const QCommandLineParser& m_parser;
    std::vector<SizeOption> m_options;
};
