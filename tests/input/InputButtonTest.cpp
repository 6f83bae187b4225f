/*
 * Checks how a button record moves between Up, Pressed, Held and Released, and what becomes of its
 * press time. A table gives the expected outcome for every pair of state and event, and one test
 * plays each row on a fresh button. Two more tests chain calls on a single button, where the order
 * within a frame decides the result.
 */
#include "input/InputButton.h"
#include <gtest/gtest.h>

namespace {

enum class Event { Press, Release, ReleaseController, EndFrame };

struct Transition {
    ButtonState from;
    Event event;
    ButtonState to;
    int32_t time;   // pressTime afterwards; presses happen at clock 500, the record starts at 100
};

// These differ from each other and from -1, so a row can tell a kept time from a rewritten or
// cleared one.
constexpr int32_t kEarlier = 100, kNow = 500;

// The two releases differ only from Up: Release gives Released and -1, ReleaseController leaves Up
// and 100 alone.
const Transition kTable[] = {
    {ButtonState::Up, Event::Press, ButtonState::Pressed, kNow},
    {ButtonState::Pressed, Event::Press, ButtonState::Pressed, kNow},
    {ButtonState::Held, Event::Press, ButtonState::Held, kEarlier},
    {ButtonState::Released, Event::Press, ButtonState::Pressed, kNow},
    {ButtonState::Up, Event::Release, ButtonState::Released, -1},
    {ButtonState::Pressed, Event::Release, ButtonState::Released, -1},
    {ButtonState::Held, Event::Release, ButtonState::Released, -1},
    {ButtonState::Released, Event::Release, ButtonState::Released, -1},
    {ButtonState::Up, Event::ReleaseController, ButtonState::Up, kEarlier},
    {ButtonState::Pressed, Event::ReleaseController, ButtonState::Released, -1},
    {ButtonState::Held, Event::ReleaseController, ButtonState::Released, -1},
    {ButtonState::Released, Event::ReleaseController, ButtonState::Released, -1},
    {ButtonState::Up, Event::EndFrame, ButtonState::Up, kEarlier},
    {ButtonState::Pressed, Event::EndFrame, ButtonState::Held, kEarlier},
    {ButtonState::Held, Event::EndFrame, ButtonState::Held, kEarlier},
    {ButtonState::Released, Event::EndFrame, ButtonState::Up, -1},
};

void Apply(InputButton& button, Event event)
{
    switch (event) {
    case Event::Press: button.Press(kNow); break;
    case Event::Release: button.Release(); break;
    case Event::ReleaseController: button.ReleaseController(); break;
    case Event::EndFrame: button.EndFrame(); break;
    }
}

TEST(InputButton, FollowsTheTransitionTable)
{
    for (const Transition& row : kTable) {
        InputButton button;
        // Set directly rather than reached through calls, so Up can start with time 100 and show
        // that EndFrame leaves it there.
        button.state = row.from;
        button.pressTime = kEarlier;
        Apply(button, row.event);
        EXPECT_EQ(button.state, row.to) << "from " << int(row.from) << " event " << int(row.event);
        EXPECT_EQ(button.pressTime, row.time) << "from " << int(row.from) << " event " << int(row.event);
    }
}

TEST(InputButton, PressAndReleaseWithinOneFrameIsNeverHeld)
{
    InputButton button;
    button.Press(10);
    button.Release();
    EXPECT_EQ(button.state, ButtonState::Released);
    button.EndFrame();
    EXPECT_EQ(button.state, ButtonState::Up);
    EXPECT_EQ(button.pressTime, -1);
}

TEST(InputButton, ReleaseThenPressWithinOneFrameStartsANewPress)
{
    InputButton button;
    button.Press(10);
    button.EndFrame();
    button.Release();
    // Counts as new only because Release came first: on a Held button, Press would keep Held and
    // time 10.
    button.Press(42);
    EXPECT_EQ(button.state, ButtonState::Pressed);
    EXPECT_EQ(button.pressTime, 42);
}

} // namespace
