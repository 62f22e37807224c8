// Formatting one chat message of 64 KiB for the chat page: ordinary text with links and addresses,
// and texts made to make an address search backtrack. Each is formatted five times; the median is
// printed. The program fails when one takes more than the budget.

#include "Models/Chat/chat_text_formatter.h"
#include "samples.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int TextLength = 64 * 1024;
constexpr int Runs = 5;
constexpr double BudgetMs = 500;

QString filled(const QString& piece)
{
    QString text = piece.repeated(TextLength / piece.size() + 1);
    text.truncate(TextLength);
    return text;
}

double medianMs(const QString& text)
{
    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QString html = Models::Chat::ChatTextFormatter::toHtml(text, true);
        times.push_back(timer.nsecsElapsed() / 1e6);
        if (html.isEmpty())
            return -1;
    }
    return Bench::percentile(times, 0.5);
}

} // namespace

int main()
{
    struct Text
    {
        const char* name;
        QString text;
    };
    const std::vector<Text> texts = {
        {"ordinary",
            filled(QStringLiteral("See https://example.com/a?b=1&c=(2) or www.example.org, mail "
                                  "anna.berg@example.com <b>now</b> & \"then\".\n"))},
        {"plain_words", filled(QStringLiteral("lorem ipsum dolor sit amet "))},
        {"hyphenated", filled(QStringLiteral("a-"))},
        {"dotted", filled(QStringLiteral("a."))},
        {"local_parts", filled(QStringLiteral("a+"))},
        {"schemes", filled(QStringLiteral("a:/"))},
        {"open_brackets", (QStringLiteral("x:/") + filled(QStringLiteral("(a"))).left(TextLength)},
        {"cut_addresses", filled(QStringLiteral("x:/,a@b.c, "))},
    };
    bool withinBudget = true;
    for (const Text& text : texts) {
        const double ms = medianMs(text.text);
        std::printf("bench_chat_text: %s chars=%d median_ms=%.2f\n", text.name, int(text.text.size()), ms);
        withinBudget = withinBudget && ms >= 0 && ms <= BudgetMs;
    }
    std::printf("bench_chat_text: budget_ms=%.0f %s\n", BudgetMs, withinBudget ? "met" : "EXCEEDED");
    return withinBudget ? 0 : 1;
}
