/*
 * Stands in for the user at message boxes: while an instance lives, each request is recorded,
 * shown to onAsk and then answered from the script.
 */
#pragma once

#include "platform/toolkit/MessageBox.h"

#include <QList>
#include <QStringList>
#include <functional>

// Answers message boxes from a script and keeps what they asked.
struct BoxScript {
    QList<int> answers;
    QList<platform::BoxRequest> asked;
    std::function<void(const platform::BoxRequest&)> onAsk;

    BoxScript()
    {
        platform::setBoxAnswerer([this](const platform::BoxRequest& request) {
            asked << request;
            if (onAsk)
                onAsk(request);
            // Taken after onAsk, so a box opened from within onAsk takes its answer first.
            return answers.isEmpty() ? int(platform::IDOK) : answers.takeFirst();
        });
    }
    ~BoxScript() { platform::setBoxAnswerer(nullptr); }

    QStringList texts() const
    {
        QStringList all;
        for (const auto& request : asked)
            all << request.text;
        return all;
    }
};
