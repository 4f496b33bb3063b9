// The desktop's "quit the game?" dialog over the title: the pause dialog's picture and buttons,
// "いいえ" (stay, and the keys start there) and "はい" (the program ends). The phone's Back key
// ends the game at once; on a desktop Escape is pressed too easily for that.
#pragma once
#include "engine/Node.h"

class QuitDialog : public eng::Layer {
public:
    /// A dialog shown on top of `scene`; null if its pictures are missing.
    static QuitDialog* showOn(eng::Scene* scene);
    /// The dialog shown on `scene`, or null.
    static QuitDialog* findOn(const eng::Scene* scene);
    /// "いいえ": the dialog closes and the title stays.
    void stay();
    /// "はい": the program ends.
    void quit();

    bool init() override;

private:
    QuitDialog() = default;
};
