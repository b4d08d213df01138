-- Board reads: a random player's rank and the rows around it.
package.path = (os.getenv("ZO_LOAD_DIR") or ".") .. "/?.lua;" .. package.path
local common = require("common")
local tokens = nil

setup = common.setup
function init() tokens = common.read_tokens(); math.randomseed(id * 104729) end

function request()
  local token = tokens[math.random(#tokens)]
  return wrk.format("GET", "/v1/leaderboards/" .. common.leaderboard .. "/around-me?span=all&radius=5", {
    ["Authorization"] = "Bearer " .. token,
  })
end

function response(status) common.count(status) end
function done(summary, latency) common.done("board_read", summary, latency) end
