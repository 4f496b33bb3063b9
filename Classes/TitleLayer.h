// The title scene: the main menu with start, help, other apps and share, the promotion panel
// and, on some launches, the review request. The Back key ends the app.
#pragma once
#include "engine/Events.h"
#include "engine/Node.h"

class TitleLayer : public eng::Layer {
public:
    /// Button kinds handed to `touchBtn`.
    enum BtnKind { kBtnStart = 1, kBtnOther = 3, kBtnHelp = 4, kBtnTweete = 5 };

    /// A new scene holding a new title layer, which becomes the instance.
    static eng::Scene* scene();
    static TitleLayer* create();
    /// The title layer made by the last `scene()`.
    static TitleLayer* getInstance();

    bool init() override;
    /// Builds the start button and the row of help, other apps and share.
    void createBtn();
    /// Performs a button's action (one of BtnKind).
    void touchBtn(int kind);
    void onKeyReleased(eng::KeyCode key, eng::Event* event);

private:
    TitleLayer() = default;
};
