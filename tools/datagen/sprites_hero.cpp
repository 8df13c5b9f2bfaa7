// sprites_hero.cpp -- the diver: standing, walking both ways, hit flashes.
//
// A 22 x 22 frame; his body keeps to columns 6..17 (the columns the game
// tests against walls and floors) and his flippers rest on row 21, the
// last row of his box, so he stands exactly on what the player sees.
#include "sprites_gen.h"
#include "sprites_paint.h"

#include <cmath>

namespace {

constexpr uint32_t SUIT_LIGHT = 0xF39A38, SUIT_DARK = 0xB85A16, SUIT_SHADE = 0x8A3E10;
constexpr uint32_t BRASS_LIGHT = 0xFFE79A, BRASS_DARK = 0xB07414, BRASS_EDGE = 0x4A2C06;
constexpr uint32_t GLASS = 0x1E4E6E, GLASS_GLINT = 0xDFF6FF;
constexpr uint32_t TANK = 0x9AAABB, TANK_EDGE = 0x2E3844;
constexpr uint32_t FLIPPER = 0x2E9E6A, FLIPPER_DARK = 0x1A5E40;
constexpr uint32_t GLOVE = 0x3A3230;
constexpr uint32_t FLASH_TINT = 0xFF6A50;
constexpr double FLASH_AMOUNT = 0.5;
constexpr double RIM_DARKEN = 0.6;

constexpr double CENTER_X = (HERO_BODY_X0 + HERO_BODY_X1 + 1) / 2.0; // 12
constexpr double GROUND = HERO_FEET_ROW + 1;                         // bottom edge of row 21
constexpr double HIP_Y = 17.2, ANKLE_Y = 19.6;
constexpr double STRIDE = 2.4, LIFT = 1.4, ARM_SWING = 1.6;

void draw_helmet(cairo_t* cr, double window_dx, bool glint_high)
{
    // breastplate under the helmet
    rounded_rect_path(cr, 7.4, 11.0, 9.2, 2.6, 1.0);
    fill_vgrad(cr, 11, BRASS_LIGHT, 13.6, BRASS_DARK, true);
    stroke_round(cr, BRASS_EDGE, 0.8);
    // dome
    ellipse_path(cr, CENTER_X, 7.4, 5.2, 5.1);
    fill_vgrad(cr, 2.3, BRASS_LIGHT, 12.5, BRASS_DARK, true);
    stroke_round(cr, BRASS_EDGE, 1.0);
    // air valve on top
    cairo_rectangle(cr, CENTER_X - 1.0, 1.6, 2.0, 1.2);
    set_rgb(cr, BRASS_DARK);
    cairo_fill(cr);
    // window
    ellipse_path(cr, CENTER_X + window_dx, 7.6, 2.7, 2.7);
    set_rgb(cr, GLASS);
    cairo_fill_preserve(cr);
    stroke_round(cr, BRASS_EDGE, 0.9);
    const double gy = glint_high ? 6.6 : 7.2;
    cairo_move_to(cr, CENTER_X + window_dx - 1.2, gy + 0.4);
    cairo_line_to(cr, CENTER_X + window_dx - 0.3, gy - 0.5);
    stroke_round(cr, GLASS_GLINT, 1.0);
}

// A leg from the hip to the ankle and its flipper pointing dir (+1 right,
// -1 left, 0 the viewer: pointing outward from the centre).
void draw_leg(cairo_t* cr, double hip_x, double ankle_x, double lift, double dir, bool back)
{
    const double ay = ANKLE_Y - lift;
    cairo_move_to(cr, hip_x, HIP_Y);
    cairo_line_to(cr, ankle_x, ay);
    stroke_round(cr, back ? SUIT_SHADE : SUIT_DARK, 2.6);
    const double bottom = GROUND - lift;
    const double toe = dir == 0 ? (ankle_x < CENTER_X ? -1 : 1) : dir;
    const double heel_x = ankle_x - toe * 1.4, tip_x = ankle_x + toe * (dir == 0 ? 3.0 : 4.4);
    cairo_move_to(cr, heel_x, ay - 1.0);
    cairo_line_to(cr, ankle_x + toe * 1.0, ay - 1.0);
    cairo_line_to(cr, tip_x, bottom - 1.2);
    cairo_line_to(cr, tip_x, bottom);
    cairo_line_to(cr, heel_x, bottom);
    cairo_close_path(cr);
    set_rgb(cr, back ? FLIPPER_DARK : FLIPPER);
    cairo_fill(cr);
}

void draw_torso(cairo_t* cr)
{
    rounded_rect_path(cr, 8.0, 12.0, 8.0, 6.2, 1.8);
    fill_vgrad(cr, 12, SUIT_LIGHT, 18.2, SUIT_DARK);
    cairo_move_to(cr, 8.4, 16.4);
    cairo_line_to(cr, 15.6, 16.4);
    stroke_round(cr, 0x4A2A14, 1.1);
}

void draw_arm(cairo_t* cr, double shoulder_x, double hand_x, double hand_y)
{
    cairo_move_to(cr, shoulder_x, 13.6);
    cairo_line_to(cr, hand_x, hand_y);
    stroke_round(cr, SUIT_DARK, 2.3);
    ellipse_path(cr, hand_x, hand_y + 0.3, 1.2, 1.1);
    set_rgb(cr, GLOVE);
    cairo_fill(cr);
}

// Facing the viewer; frame 1 lets a small air bubble out of the valve.
Image draw_standing(int frame)
{
    Canvas c = canvas_begin(HERO_W, HERO_H);
    cairo_t* cr = c.cr;
    draw_leg(cr, 10.4, 9.8, 0, 0, false);
    draw_leg(cr, 13.6, 14.2, 0, 0, false);
    draw_torso(cr);
    draw_arm(cr, 8.6, 7.9, 17.0);
    draw_arm(cr, 15.4, 16.1, 17.0);
    draw_helmet(cr, 0, frame == 0);
    if (frame == 1) {
        ellipse_path(cr, 15.6, 1.3, 1.1, 1.1);
        stroke_round(cr, 0xCFF4FF, 0.9);
    }
    Image img = canvas_end(c);
    darken_rim(img, RIM_DARKEN);
    return img;
}

// One of the five walking frames, facing right; the left-facing frames are
// drawn through a mirror about the body's centre column.
Image draw_walking(int frame, bool left)
{
    Canvas c = canvas_begin(HERO_W, HERO_H);
    cairo_t* cr = c.cr;
    if (left) {
        cairo_translate(cr, 2 * CENTER_X, 0);
        cairo_scale(cr, -1, 1);
    }
    const double phase = 2 * M_PI * frame / spr::HERO_WALK_FRAMES;
    const double swing = STRIDE * std::sin(phase);
    const double front_lift = LIFT * std::max(0.0, std::cos(phase));
    const double back_lift = LIFT * std::max(0.0, -std::cos(phase));
    // air tank on the back
    rounded_rect_path(cr, 6.2, 10.6, 3.0, 6.6, 1.2);
    set_rgb(cr, TANK);
    cairo_fill_preserve(cr);
    stroke_round(cr, TANK_EDGE, 0.8);
    draw_leg(cr, 11.6, 11.0 - swing, back_lift, 1, true);
    draw_arm(cr, 11.2, 11.0 + ARM_SWING * std::sin(phase), 16.6);
    draw_torso(cr);
    draw_leg(cr, 11.8, 11.2 + swing, front_lift, 1, false);
    draw_helmet(cr, 2.5, frame % 2 == 0);
    draw_arm(cr, 12.4, 13.4 - ARM_SWING * std::sin(phase), 16.4);
    Image img = canvas_end(c);
    darken_rim(img, RIM_DARKEN);
    return img;
}

} // namespace

void draw_hero_sprites(std::vector<Image>& s)
{
    for (int f = 0; f < spr::HERO_STAND_FRAMES; f++) {
        s[spr::HERO_STAND + f] = draw_standing(f);
        s[spr::HERO_STAND_FLASH + f] = tint(s[spr::HERO_STAND + f], FLASH_TINT, FLASH_AMOUNT);
    }
    for (int f = 0; f < spr::HERO_WALK_FRAMES; f++) {
        s[spr::HERO_LEFT + f] = draw_walking(f, true);
        s[spr::HERO_LEFT_FLASH + f] = tint(s[spr::HERO_LEFT + f], FLASH_TINT, FLASH_AMOUNT);
        s[spr::HERO_RIGHT + f] = draw_walking(f, false);
        s[spr::HERO_RIGHT_FLASH + f] = tint(s[spr::HERO_RIGHT + f], FLASH_TINT, FLASH_AMOUNT);
    }
}
