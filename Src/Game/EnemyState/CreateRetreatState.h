#pragma once
// The retreat after a hit: a ghost inside the ring of doors (its own door strictly farther from
// the origin than itself) walks away first, one outside disappears at once. The caller owns the
// returned state.
class Enemy;
class EnemyState;
class GameScene;

EnemyState* CreateRetreatState(GameScene* owner, Enemy* enemy, const float& speed);
