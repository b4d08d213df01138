-- Score posts: each request a random player of the token file posting a random score, with an
-- idempotency key of its own.
package.path = (os.getenv("ZO_LOAD_DIR") or ".") .. "/?.lua;" .. package.path
local common = require("common")
local tokens, n = nil, 0

setup = common.setup
function init() tokens = common.read_tokens(); math.randomseed(id * 7919) end

function request()
  n = n + 1
  local token = tokens[math.random(#tokens)]
  local body = string.format('{"score":%d}', math.random(1, 5000000))
  return wrk.format("POST", "/v1/leaderboards/" .. common.leaderboard .. "/scores", {
    ["Authorization"] = "Bearer " .. token,
    ["Content-Type"] = "application/json",
    ["Idempotency-Key"] = string.format("wrk-%d-%d-%d", id, os.time(), n),
  }, body)
end

function response(status) common.count(status) end
function done(summary, latency) common.done("score_post", summary, latency) end
